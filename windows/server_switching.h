#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace kivo::windows {

// Normalises, stores, points the main window at the address and closes the connection windows,
// in that order; returns the stored address.
std::expected<std::string, std::string> save_server(shell::App& app, std::string_view text);

}  // namespace kivo::windows
