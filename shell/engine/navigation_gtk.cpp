// Where each navigation, new window and response of a view goes: the one handler of the engine's
// decide-policy signal, asking the rules in a fixed order.
#include <string_view>

#include "shell/engine/view_gtk.h"
#include "shell/rules/link_routes.h"
#include "shell/system/opener.h"

namespace kivo::shell::engine {

namespace {

gboolean ignore(WebKitPolicyDecision* decision) {
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean hand_on(GtkView& view, WebKitPolicyDecision* decision, const char* uri) {
  // One argument, no shell; the page stays where it is whatever the opener makes of it. One
  // hand-off per click of the user's.
  if (within_gesture(view, rules::PageBurst::other_apps)) system::start_opener(uri);
  return ignore(decision);
}

bool is_error_page_link(std::string_view uri) {
  return uri.starts_with(error_page_scheme) && uri.substr(error_page_scheme.size(), 1) == ":";
}

// A remote page's navigation in any frame: into the engine, to another application, or nowhere.
gboolean route_navigation(GtkView& view, WebKitPolicyDecision* decision,
                          WebKitNavigationAction* action, const char* uri) {
  const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  switch (rules::navigation_route(uri, gesture)) {
    case rules::NavigationRoute::engine:
      return FALSE;
    case rules::NavigationRoute::other_app:
      return hand_on(view, decision, uri);
    case rules::NavigationRoute::ignore:
      return ignore(decision);
  }
  return FALSE;
}

// A remote page's new window: a popup of ours, the browser, another application, or nowhere.
gboolean route_new_window(GtkView& view, WebKitPolicyDecision* decision,
                          WebKitNavigationAction* action, const char* uri) {
  const auto route = rules::new_window_route(
      {.page_url = view.url(),
       .target_url = uri,
       .link = webkit_navigation_action_get_navigation_type(action) ==
               WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
       .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE});
  switch (route) {
    case rules::NewWindowRoute::popup:
      return FALSE;  // WebKit goes on to "create"
    case rules::NewWindowRoute::browser:
    case rules::NewWindowRoute::other_app:
      return hand_on(view, decision, uri);
    case rules::NewWindowRoute::ignore:
      return ignore(decision);
  }
  return FALSE;
}

// A response that the view cannot show is saved instead, as browsers do; attachments already
// are by WebKit itself.
gboolean decide_response(GtkView& view, WebKitPolicyDecision* decision) {
  if (view.own_pages() || view.page_events() == nullptr) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_mime_type_supported(response_decision)) return FALSE;
  const guint status = webkit_uri_response_get_status_code(
      webkit_response_policy_decision_get_response(response_decision));
  // Errors and empty answers are not files.
  if (status < 200 || status >= 300 || status == 204 || status == 205) return FALSE;
  webkit_policy_decision_download(decision);
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  GtkView& view = view_of(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The page's headers are in: its body may take longer than the wait for an answer.
    if (webkit_response_policy_decision_is_main_frame_main_resource(
            WEBKIT_RESPONSE_POLICY_DECISION(decision)) &&
        !view.showing_error_page()) {
      view.events().load_progressed(LoadStage::responded);
    }
    return decide_response(view, decision);
  }
  const char* uri = navigation_uri(decision, type);
  if (uri == nullptr) return FALSE;

  // 1. A view of our own pages may call native code: it never holds anybody else's page, in
  //    any frame, and opens no window of any other address.
  if (view.own_pages()) return view.allowed(uri) ? FALSE : ignore(decision);
  // 2. Our error page's links are questions for the window, never places to go: asked before
  //    the link rules, which would refuse them or hand them on.
  if (is_error_page_link(uri)) {
    ignore(decision);
    view.events().error_page_link(uri);
    return TRUE;
  }
  // 3. A remote page's navigations and new windows go where the link rules say.
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return route_new_window(view, decision, action, uri);
  }
  return route_navigation(view, decision, action, uri);
}

}  // namespace

void connect_navigation(GtkView& view) {
  view.connect(view.webkit(), "decide-policy", G_CALLBACK(on_decide_policy));
}

}  // namespace kivo::shell::engine
