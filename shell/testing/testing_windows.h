// Probes for end-to-end tests of remote pages' windows: zoom, the find bar, native dialogs and
// closing as the window manager does. Not part of the application.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
using NativeDialogLog = std::shared_ptr<std::vector<NativeDialog>>;

// From now on, whenever a dialog of ours appears, notes what it says and types `keys` into it
// with real key events (xdotool key syntax, e.g. "Escape" or "alt+s"), from outside the process,
// while the dialog runs its own loop.
NativeDialogLog answer_dialogs_with_keys(std::string keys);

// Asks the window to close as a window manager does for its close button.
bool close_as_window_manager(App& app, std::string_view label);

}  // namespace kivo::shell::testing
