// UTF-8 decoding as the Encoding standard's decoder does it: each maximal ill-formed subpart
// reads as one U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace kivo::url {

// Well-formed UTF-8 as Unicode defines it: no overlong forms, surrogates or values past U+10FFFF.
// The one check of its kind in the program; the settings reader uses it too.
bool is_valid_utf8(std::string_view text);

}  // namespace kivo::url

namespace kivo::url::detail {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends `text` to `out` with every ill-formed sequence replaced by U+FFFD.
void append_repaired_utf8(std::string& out, std::string_view text);
// Decodes the code point at `i` and moves `i` past it.
char32_t next_code_point(std::string_view text, std::size_t& i);

}  // namespace kivo::url::detail
