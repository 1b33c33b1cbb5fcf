// What the engine does with a response, and whether a transfer that ended is complete: decided
// without a toolkit, so that both engines follow one rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kivo::shell::rules {

struct ResponseFacts {
  // The HTTP status; nothing for answers that have none (file:, data:, blob:).
  std::optional<int> status;
  // The view can show its type.
  bool can_show = true;
  // The server asked for it to be saved (Content-Disposition: attachment).
  bool attachment = false;
};

// Saved as a file rather than shown: an attachment or what the view cannot show, when the server
// answered it with success and a body. An error page and an empty answer (204, 205) are never
// files: the view shows them.
bool saved_as_file(const ResponseFacts& response);

// A transfer the server ended early: fewer bytes came than it announced. Only a body without a
// content coding can be compared, since the engine counts what it has decoded; without an
// announced length there is nothing to compare.
bool cut_short(std::optional<std::uint64_t> announced, std::uint64_t received,
               std::string_view content_encoding);

}  // namespace kivo::shell::rules
