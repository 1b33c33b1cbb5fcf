/*
 * Hooks two WebKitGTK signals of a webview to control where it may go. "decide-policy" puts each
 * navigation or new-window address to the caller's predicate, and "create" is answered with no
 * view, so no window opens.
 */
#ifdef __WXGTK__

#include <wx/gtk/webview_webkit.h>
#include <wx/webview.h>

#include "shell/wx/engine_gtk.h"

namespace kivo::shell::native {

namespace {

using Allowed = std::function<bool(std::string_view)>;

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  // Navigation actions cover the main frame and every subframe; new-window actions cover
  // window.open and target="_blank".
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // FALSE leaves other decisions, such as those on responses, to the remaining handlers.
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A request without an address is refused like one that fails the predicate.
  if (uri != nullptr && (*static_cast<Allowed*>(data))(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

// Matching on both signal and data removes wx's "create" handler while its other handlers on the
// view stay connected.
void refuse_new_windows(wxWebView& view) {
  WebKitWebView* native = native_view(view);
  // wx connected its handler with the wx control as data.
  g_signal_handlers_disconnect_matched(
      native, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
      g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW), 0, nullptr, nullptr,
      static_cast<wxWebViewWebKit*>(&view));
  g_signal_connect(native, "create", G_CALLBACK(on_create), nullptr);
}

void restrict_navigation(wxWebView& view, std::function<bool(std::string_view url)> allowed) {
  // The connection owns the heap copy of the predicate, which GLib deletes through the notifier
  // when the handler goes.
  g_signal_connect_data(
      native_view(view), "decide-policy", G_CALLBACK(on_decide_policy),
      new Allowed(std::move(allowed)),
      [](gpointer data, GClosure*) { delete static_cast<Allowed*>(data); }, GConnectFlags{});
}

}  // namespace kivo::shell::native

#endif
