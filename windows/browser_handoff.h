// Opens addresses in the user's default browser through the system's opener.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kivo::windows {

#ifdef __APPLE__
inline constexpr const char* system_opener = "open";
#else
inline constexpr const char* system_opener = "xdg-open";
#endif

// Normalises a typed address, then opens it.
std::expected<void, std::string> open_external(std::string_view text);

// Starts the opener with the address as its one argument, without a shell, and returns as soon
// as the child runs.
std::expected<void, std::string> open_url(std::string_view address);

}  // namespace kivo::windows
