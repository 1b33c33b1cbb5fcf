// The rules that turn a typed address into the server address the application stores and opens.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kivo::server {

// Shown in the invalid-address message and as the connection page's placeholder.
inline constexpr std::string_view example_address = "https://kivo.miempresa.example";

// "scheme://host[:port]/path" without user information, query, fragment or trailing "/"; the
// error is the Spanish message for the user. Reads and changes nothing else.
std::expected<std::string, std::string> normalize_url(std::string_view text);

}  // namespace kivo::server
