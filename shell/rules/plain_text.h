// Text from elsewhere (a certificate's names, an address) made fit to show in our own dialogs and
// pages: no control characters, and none of the marks that reorder text on screen, with which a
// name could pass for another ("evil\u202Eexample.com" shows as "evilmoc.elpmaxe").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kivo::shell::rules {

// `text` (UTF-8) without C0 and C1 controls, DEL and the bidirectional marks, embeddings,
// overrides and isolates.
std::string plain_text(std::string_view text);

// `text` cut in its middle to about `longest` bytes with "…" where the cut is, never inside a
// character; as it is when it is short enough.
std::string elided(std::string_view text, std::size_t longest);

}  // namespace kivo::shell::rules
