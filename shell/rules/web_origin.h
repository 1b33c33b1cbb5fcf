// The origin of an address (scheme, host and port), and the scheme and host of our own pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kivo::shell::rules {

inline constexpr std::string_view app_scheme = "kivo";
inline constexpr std::string_view app_host = "localhost";

// Scheme, host and port of a hierarchical URL, lower-cased; the port is empty when it is the
// scheme's default.
struct WebOrigin {
  std::string scheme;
  std::string host;
  std::string port;
  friend bool operator==(const WebOrigin&, const WebOrigin&) = default;
};

std::optional<WebOrigin> origin_of(std::string_view url);

}  // namespace kivo::shell::rules
