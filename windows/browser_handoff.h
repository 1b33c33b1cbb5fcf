// Opens addresses in the user's default browser through the system's opener.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/platform.h"

namespace kivo::windows {

inline constexpr std::string_view system_opener = shell::opener_program(shell::this_platform);

// Normalises a typed address, then opens it.
std::expected<void, std::string> open_external(std::string_view text);

// Starts the opener with the address as its one argument, without a shell, and returns as soon
// as the child runs.
std::expected<void, std::string> open_url(std::string_view address);

}  // namespace kivo::windows
