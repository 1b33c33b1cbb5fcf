/*
 * Steers a view's navigations and new windows by the link rules. The decide-policy handler reads
 * the target address and whether the user acted, then asks the rule for that kind of action. TRUE
 * means the decision is settled here, by ignoring it and perhaps starting the opener; FALSE leaves
 * it to WebKit.
 */
#include "shell/engine/remote_view_gtk.h"
#include "shell/link_routes.h"
#include "shell/opener.h"

namespace kivo::shell::engine {

namespace {

gboolean ignore(WebKitPolicyDecision* decision) {
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean hand_on(WebKitPolicyDecision* decision, const char* uri) {
  // One argument, no shell; the page stays where it is whatever the opener makes of it.
  start_opener(uri);
  return ignore(decision);
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // Only these two types carry a navigation decision, which the cast below relies on; a response
  // decision is another class.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) return FALSE;
  const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;

  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    switch (native::navigation_route(uri, gesture)) {
      case native::NavigationRoute::engine:
        return FALSE;
      case native::NavigationRoute::other_app:
        return hand_on(decision, uri);
      case native::NavigationRoute::ignore:
        return ignore(decision);
    }
    return FALSE;
  }

  // A view that has loaded nothing has no address, so the rule gets an empty one instead of null.
  const char* page = webkit_web_view_get_uri(view);
  // A script's window.open during a click gives link false but user_gesture true, so the rule
  // needs both.
  const auto route =
      native::new_window_route({.page_url = page != nullptr ? page : "",
                                .target_url = uri,
                                .link = webkit_navigation_action_get_navigation_type(action) ==
                                        WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
                                .user_gesture = gesture});
  switch (route) {
    case native::NewWindowRoute::popup:
      return FALSE;  // WebKit goes on to "create"
    // Both routes go through the same opener, so the difference between them has no effect here.
    case native::NewWindowRoute::browser:
    case native::NewWindowRoute::other_app:
      return hand_on(decision, uri);
    case native::NewWindowRoute::ignore:
      return ignore(decision);
  }
  return FALSE;
}

}  // namespace

void route_links(GtkView& view) {
  view.connect(view.webkit(), "decide-policy", G_CALLBACK(on_decide_policy));
}

}  // namespace kivo::shell::engine
