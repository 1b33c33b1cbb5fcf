// More probes for end-to-end tests of the program in the test's own process: what a page's script
// dialogs say, which windows are open, and the size of a window's page. Not part of the
// application.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace kivo::shell::testing {

// The messages of the script dialogs (alert, confirm, prompt) that a window's page opens, in order.
using DialogLog = std::shared_ptr<std::vector<std::string>>;

// From now on, every script dialog of the window's page is recorded and dismissed at once, as if
// the user had closed it, so that the page's script goes on. Nothing when there is no such window.
std::optional<DialogLog> record_dialogs(App& app, std::string_view label);

// The labels of the program's windows that are open now, in label order.
std::vector<std::string> window_labels(App& app);
// Every top-level window on screen, the program's or not (a stray pop-up counts too).
int shown_top_level_windows();

// A top-level window on screen that is none of the program's windows: a dialog, the print
// dialog, an open menu.
struct ShownWindow {
  std::string type;    // the toolkit's type name: "GtkPrintUnixDialog", "GtkWindow", ...
  bool popup = false;  // menus, tooltips
  std::string title;
  // Every label's text (buttons' and check boxes' included) and text field's content, in order.
  std::vector<std::string> texts;
  // The labels of its check boxes that are ticked.
  std::vector<std::string> ticked;
  // The labels of its buttons that take input now.
  std::vector<std::string> enabled;
  unsigned long x11_window = 0;
  // Where it is on the screen, its frame included.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
std::vector<ShownWindow> shown_windows(App& app);

// What the window's notice bar says now; "" when it is not shown.
std::string notice(App& app, std::string_view label);

// Gives the window's webview another size inside its frame, as a smaller content area would;
// for looking at a page at widths that a fixed-size window cannot take.
bool resize_page(App& app, std::string_view label, Size size);

}  // namespace kivo::shell::testing
