// Where a remote page's navigations and new windows go: into the engine, to another application
// (mail, phone, calendar), to the default browser, or nowhere. The engine's policy hooks ask these
// rules; every hand-off needs the user's own gesture, so that a page cannot start applications
// by itself.
#pragma once

#include <string_view>

namespace kivo::shell::rules {

enum class NavigationRoute {
  engine,     // the view loads it (or refuses it itself: file:)
  other_app,  // handed to the system's opener; the page stays
  ignore,     // nothing happens; the page stays
};

// A navigation of a remote page, in any frame.
NavigationRoute navigation_route(std::string_view url, bool user_gesture);

enum class NewWindowRoute {
  popup,      // a popup window of the application, related to the page that asked
  browser,    // the default browser; the page stays
  other_app,  // handed to the system's opener; the page stays
  ignore,
};

struct NewWindowRequest {
  // The address of the page that asks.
  std::string_view page_url;
  std::string_view target_url;
  // A link (target="_blank", "open in new window"), rather than a script's window.open or a form:
  // only links go to the browser when they lead to another site.
  bool link = false;
  bool user_gesture = false;
};

NewWindowRoute new_window_route(const NewWindowRequest& request);

}  // namespace kivo::shell::rules
