// The special schemes and their default ports.
#pragma once

#include <string_view>

namespace kivo::url::detail {

inline constexpr int kNotSpecial = -2;
inline constexpr int kNoDefaultPort = -1;

// The default port of a special scheme, kNoDefaultPort for "file", kNotSpecial otherwise.
constexpr int special_scheme_port(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      return scheme == "ws" ? 80 : kNotSpecial;
    case 3:
      return scheme == "wss" ? 443 : scheme == "ftp" ? 21 : kNotSpecial;
    case 4:
      return scheme == "http" ? 80 : scheme == "file" ? kNoDefaultPort : kNotSpecial;
    case 5:
      return scheme == "https" ? 443 : kNotSpecial;
    default:
      return kNotSpecial;
  }
}

constexpr bool is_special_scheme(std::string_view scheme) {
  return special_scheme_port(scheme) != kNotSpecial;
}

}  // namespace kivo::url::detail
