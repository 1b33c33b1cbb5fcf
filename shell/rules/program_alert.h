// The program's own message box through a window's page: `alert("<message>");`, as it shows the
// About message. Recognised so that the shell tells it apart from the page's own dialogs: it is
// never counted or blocked with them, and never named after the page's site.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kivo::shell::rules {

// The message of `alert(<JSON string literal>)` (a final ";" is optional); nothing for any other
// script.
std::optional<std::string> program_alert(std::string_view script);

}  // namespace kivo::shell::rules
