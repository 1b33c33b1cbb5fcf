/*
 * Confines a view to the addresses that a caller's predicate accepts. A navigation or new window
 * is ignored when the predicate turns its address down or when it has none; other decisions, such
 * as responses, are left to WebKit.
 */
#include "shell/engine/webkit_gtk.h"

namespace kivo::shell::engine {

namespace {

using Allowed = std::function<bool(std::string_view)>;

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  // Navigation actions cover the main frame and every subframe; new-window actions cover
  // window.open and target="_blank".
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && (*static_cast<Allowed*>(data))(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void lock_navigation(WebKitWebView* view, std::function<bool(std::string_view url)> allowed) {
  // Wrapped as exactly Allowed because the handler casts its data back to that type; change both
  // together.
  connect_with(view, "decide-policy", G_CALLBACK(on_decide_policy), Allowed(std::move(allowed)));
}

}  // namespace kivo::shell::engine
