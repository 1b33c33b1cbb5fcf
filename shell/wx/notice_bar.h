// A bar across the top of a window with one line for the user, and maybe a button: where the
// shell says what a desktop notification would have said when there is no notification service.
#pragma once

#include <functional>
#include <string>

class wxFrame;

namespace kivo::shell::wx {

// Shows `text` in the frame's bar, replacing what it said before; `action_label` names a
// button that runs `action` and closes the bar ("" for none).
void show_notice(wxFrame& frame, const std::string& text, const std::string& action_label = {},
                 std::function<void()> action = {});
// What the frame's bar says now; "" when it is not shown.
std::string notice_text(wxFrame& frame);

}  // namespace kivo::shell::wx
