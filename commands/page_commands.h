// The page commands: the program's own native operations that the connection page calls.
#pragma once

#include <optional>
#include <string_view>

#include "shell/shell.h"

namespace kivo::commands {

// Answers get_server, open_settings, open_external and save_server; any other name is not ours.
std::optional<shell::Answer> handle_page_call(shell::App& app, std::string_view command,
                                              const shell::Json& args);

}  // namespace kivo::commands
