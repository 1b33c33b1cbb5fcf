// The question a page with unsaved work asks before it goes (beforeunload), in our own words: a
// page cannot choose them.
#pragma once

class wxWindow;

namespace kivo::shell::wx {

// Modal over `parent`, titled as it is; true when the user chooses to leave. "Quedarse" is the
// default.
bool ask_to_leave(wxWindow* parent);

}  // namespace kivo::shell::wx
