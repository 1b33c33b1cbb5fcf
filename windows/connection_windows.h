// The two small windows that show the connection page: first start and change of server.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace kivo::windows {

inline constexpr std::string_view onboarding_label = "onboarding";
inline constexpr std::string_view settings_label = "settings";

// Each creates its window, or only asks an open one for the focus.
std::expected<void, std::string> create_onboarding(shell::App& app);
std::expected<void, std::string> open_settings_window(shell::App& app);

}  // namespace kivo::windows
