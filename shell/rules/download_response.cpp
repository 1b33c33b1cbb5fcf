#include "shell/rules/download_response.h"

#include <algorithm>
#include <cctype>

namespace kivo::shell::rules {

namespace {

bool success_with_body(std::optional<int> status) {
  if (!status) return true;
  return *status >= 200 && *status < 300 && *status != 204 && *status != 205;
}

bool is_identity(std::string_view encoding) {
  constexpr std::string_view identity = "identity";
  // Header values may come padded.
  while (!encoding.empty() && std::isspace(static_cast<unsigned char>(encoding.front()))) {
    encoding.remove_prefix(1);
  }
  while (!encoding.empty() && std::isspace(static_cast<unsigned char>(encoding.back()))) {
    encoding.remove_suffix(1);
  }
  return encoding.empty() || std::ranges::equal(encoding, identity, [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

bool saved_as_file(const ResponseFacts& response) {
  return (response.attachment || !response.can_show) && success_with_body(response.status);
}

bool cut_short(std::optional<std::uint64_t> announced, std::uint64_t received,
               std::string_view content_encoding) {
  if (!announced || *announced == 0 || !is_identity(content_encoding)) return false;
  return received < *announced;
}

}  // namespace kivo::shell::rules
