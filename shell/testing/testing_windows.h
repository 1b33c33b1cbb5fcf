// Probes for end-to-end tests of remote pages' windows: zoom, the find bar, native dialogs and
// closing as the window manager does. Not part of the application.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/shell.h"

namespace kivo::shell::testing {

// The page zoom of the window's view.
std::optional<double> zoom_level(App& app, std::string_view label);

struct FindBarState {
  bool shown = false;
  std::string text;
  std::string status;
  bool focused = false;  // the keyboard is in its field
};
// Nothing until the window has made its find bar.
std::optional<FindBarState> find_bar(App& app, std::string_view label);

// What a native dialog said, read when it appeared on screen.
struct NativeDialog {
  std::string title;
  std::string message;
  std::string detail;
  std::vector<std::string> buttons;  // as shown, without mnemonic marks
};

struct DialogAnswers {
  // Typed into every dialog of ours that appears (xdotool key syntax: "Escape", "alt+s"), with
  // real key events from outside the process, while the dialog runs its own loop.
  std::string keys;
  // When set, a picture of the screen with the dialog is written there first.
  std::string picture;
  std::vector<NativeDialog> seen;
};

// From now on, answers every native dialog as `answers` says and notes what it said.
std::shared_ptr<DialogAnswers> answer_dialogs(std::string keys);

// Asks the window to close as a window manager does for its close button.
bool close_as_window_manager(App& app, std::string_view label);

// The host that the bar of a window which has left its home site names; "" while it is hidden.
std::string site_bar(App& app, std::string_view label);
// The centre of the bar's button back home on the screen, for a real click; nothing while the
// bar is hidden.
std::optional<std::pair<int, int>> site_bar_button(App& app, std::string_view label);

}  // namespace kivo::shell::testing
