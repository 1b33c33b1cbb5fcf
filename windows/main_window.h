// The window that shows the customer's installation.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace kivo::windows {

inline constexpr std::string_view main_label = "main";

// Creates the main window on the address, or sends an existing one there in place.
std::expected<void, std::string> create_main(shell::App& app, std::string_view address);

}  // namespace kivo::windows
