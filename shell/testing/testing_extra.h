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

// Gives the window's webview another size inside its frame, as a smaller content area would;
// for looking at a page at widths that a fixed-size window cannot take.
bool resize_page(App& app, std::string_view label, Size size);

}  // namespace kivo::shell::testing
