// The one place in shared code that tells the platforms apart. Everything else takes a Platform
// value, so that the rules of every platform run in the unit tests of any.
#pragma once

#include <optional>
#include <string_view>

namespace kivo::shell {

enum class Platform { freedesktop, macos };

#ifdef __APPLE__
inline constexpr Platform this_platform = Platform::macos;
#else
inline constexpr Platform this_platform = Platform::freedesktop;
#endif

// The program that opens an address with the user's default application, found through PATH.
constexpr std::string_view opener_program(Platform platform) {
  return platform == Platform::macos ? "open" : "xdg-open";
}

// Where the menu bar lives: in every window, or once for the application (which also shows it
// while no window is open).
enum class MenuPlacement { each_window, application };
constexpr MenuPlacement menu_placement(Platform platform) {
  return platform == Platform::macos ? MenuPlacement::application : MenuPlacement::each_window;
}

// The installer bundle the application runs from, as the page library reports it: an ".app"
// bundle on macOS; none that the shell knows elsewhere.
constexpr std::optional<std::string_view> bundle_type(Platform platform) {
  if (platform == Platform::macos) return "app";
  return std::nullopt;
}

}  // namespace kivo::shell
