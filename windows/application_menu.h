// The application menu and what its own items do.
#pragma once

#include <expected>
#include <string>

#include "shell/shell.h"

namespace kivo::windows {

shell::Menu application_menu();

// Installs the application menu for the whole application.
std::expected<void, std::string> build_menu(shell::App& app);

// Runs the action of an own item; any other id is ignored. Silent on every failure.
void handle_menu_event(shell::App& app, const shell::MenuEvent& event);

}  // namespace kivo::windows
