// Probes for end-to-end tests that drive the real shell in the test's own process. Not part of
// the application. wx starts once per process: one run_app per test process.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace kivo::shell::testing {

using namespace std::chrono_literals;

// Runs the shell as run() does, but returns the exit status when the loop ends instead of ending
// the process. `body` runs once, from the loop, after the setup hook; when it returns every
// window is closed and the loop ends. A failed wx assertion aborts the process.
std::expected<int, std::string> run_app(Builder builder, Context context,
                                        std::function<void(App&)> body);

// How much longer than on a quiet machine waits may take here: KIVO_TEST_TIME_FACTOR (a whole
// number, 1 when unset), which the sanitizer builds and busy machines set higher.
int time_factor();
// `duration` times time_factor(): for the few fixed pauses that let something happen.
std::chrono::milliseconds scaled(std::chrono::milliseconds duration);

// Lets the event loop run until `done` holds or the time is up (`timeout` scaled); returns done().
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Lets the event loop run for a while: for checks that something does not happen.
void pump_for(std::chrono::milliseconds duration);

// Runs `body` as the body of an async function in the window's top page and waits for it: the
// JSON text of its (awaited) result, or the error's message.
std::expected<std::string, std::string> eval_js(App& app, std::string_view label,
                                                std::string_view body,
                                                std::chrono::milliseconds timeout = 10s);

// The address the window's webview shows now; nothing when there is no such window.
std::optional<std::string> current_url(App& app, std::string_view label);
// Waits until the window has finished loading a page whose address starts with `prefix`.
bool wait_for_page(App& app, std::string_view label, std::string_view prefix,
                   std::chrono::milliseconds timeout = 10s);

struct WindowState {
  std::string title;
  Size client;
  Size min_client;
  bool resizable = false;
  bool maximizable = false;
  int x = 0;
  int y = 0;
  Size outer;
  bool shown = false;
  bool has_icon = false;
  bool full_screen = false;
  // The urgency hint that asks the desktop to draw the user's eye to the window.
  bool urgent = false;
};
std::optional<WindowState> window_state(App& app, std::string_view label);
// The size of the primary display.
Size screen_size();

struct MenuBarItem {
  int wx_id = 0;
  bool separator = false;
  std::string text;      // without the shortcut
  std::string shortcut;  // "Ctrl+Q", or ""
  bool enabled = true;
};
struct MenuBarMenu {
  std::string title;
  bool enabled = true;
  std::vector<MenuBarItem> items;
};
// The menu bar that the window shows; nothing without a window or a bar.
std::optional<std::vector<MenuBarMenu>> menu_bar(App& app, std::string_view label);

// Activates a menu item of the window's bar as a click would.
bool activate_own_item(App& app, std::string_view label, std::string_view id);
bool activate_standard_item(App& app, std::string_view label, MenuItem::Kind kind);

// The X11 window id of the window, for tools that send real input (xdotool).
std::optional<unsigned long> x11_window(App& app, std::string_view label);

// From now on, notes the message of every alert/confirm/prompt the window's page opens; the
// shell still shows its own dialog.
bool record_script_dialogs(App& app, std::string_view label);
std::vector<std::string> script_dialogs(App& app, std::string_view label);

bool save_screenshot(App& app, std::string_view label, const std::filesystem::path& png,
                     std::chrono::milliseconds timeout = 10s);

void quit(App& app);
bool exit_requested(App& app);

}  // namespace kivo::shell::testing
