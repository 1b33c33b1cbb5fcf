// Slim bars across the top of a window, each with one line for the user and maybe a button: what
// a page tried beyond the user's clicks (one bar for each kind), the downloads under way, and
// what a desktop notification would have said when there is no notification service. One bar of
// each kind at most, in that order from the top.
#pragma once

#include <functional>
#include <string>
#include <vector>

class wxFrame;
class wxWindow;

namespace kivo::shell::wx {

enum class NoticeKind { held_downloads, held_windows, held_other_apps, downloads, message };

// Shows `text` in the frame's bar of that kind, replacing what it said before; `action_label`
// names a button that runs `action` and closes the bar ("" for none). Every bar has "Cerrar".
void show_notice(wxFrame& frame, NoticeKind kind, const std::string& text,
                 const std::string& action_label = {}, std::function<void()> action = {});
// A message in place of a desktop notification.
void show_notice(wxFrame& frame, const std::string& text, const std::string& action_label = {},
                 std::function<void()> action = {});
void hide_notice(wxFrame& frame, NoticeKind kind);
// Whether the bar of that kind is shown now (the user may have closed it).
bool notice_shown(wxFrame& frame, NoticeKind kind);
// What the frame's bars say now, one line each from the top; "" when none is shown.
std::string notice_text(wxFrame& frame);
// The bars shown now, from the top.
std::vector<wxWindow*> shown_notice_bars(wxFrame& frame);

}  // namespace kivo::shell::wx
