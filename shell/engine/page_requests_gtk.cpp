// What a page asks of its window beyond its dialogs: printing, permissions and notifications,
// handed to the window's page events, and what it may start beyond the user's gestures. Our own
// pages may print; nothing else is theirs to ask.
#include <memory>
#include <vector>

#include "shell/engine/view_gtk.h"

namespace kivo::shell::engine {

namespace {

using store::SitePermission;

std::string origin_of(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return {};
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  gchar* text = webkit_security_origin_to_string(origin);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  webkit_security_origin_unref(origin);
  return result;
}

// The page events of a view that shows remote pages.
PageEvents* remote_page_events(GtkView& view) {
  return view.own_pages() ? nullptr : view.page_events();
}

// Keeps an operation that the user sent to the printer until it has printed.
class Printing {
 public:
  static void keep(WebKitPrintOperation* operation) { new Printing(operation); }

 private:
  explicit Printing(WebKitPrintOperation* operation)
      : operation_(GRef<WebKitPrintOperation>::share(operation)) {
    signals_.connect(operation, "finished", G_CALLBACK(on_finished), this);
  }

  static void on_finished(WebKitPrintOperation*, gpointer data) {
    // Not from inside the operation's own signal.
    g_idle_add(
        [](gpointer printing) -> gboolean {
          delete static_cast<Printing*>(printing);
          return G_SOURCE_REMOVE;
        },
        data);
  }

  GRef<WebKitPrintOperation> operation_;
  Signals signals_;
};

gboolean on_print(WebKitWebView* webkit, WebKitPrintOperation* operation, gpointer data) {
  PageEvents* events = view_of(data).page_events();
  if (events == nullptr) return TRUE;
  events->print_requested([view = GRef<WebKitWebView>::share(webkit),
                           operation = GRef<WebKitPrintOperation>::share(operation)] {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view.get()));
    GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
    if (webkit_print_operation_run_dialog(operation.get(), parent) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
      Printing::keep(operation.get());
    }
  });
  return TRUE;
}

// Refuses the request when the answer function goes unanswered.
struct PendingPermission {
  explicit PendingPermission(WebKitPermissionRequest* r)
      : request(GRef<WebKitPermissionRequest>::share(r)) {}
  ~PendingPermission() {
    if (!answered) webkit_permission_request_deny(request.get());
  }
  PendingPermission(const PendingPermission&) = delete;
  PendingPermission& operator=(const PendingPermission&) = delete;

  GRef<WebKitPermissionRequest> request;
  bool answered = false;
};

std::vector<SitePermission> kinds_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return {SitePermission::notifications};
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return {SitePermission::geolocation};
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Sharing the screen is not among what we ask about.
    if (webkit_user_media_permission_is_for_display_device(media)) return {};
    std::vector<SitePermission> kinds;
    if (webkit_user_media_permission_is_for_video_device(media)) {
      kinds.push_back(SitePermission::camera);
    }
    if (webkit_user_media_permission_is_for_audio_device(media)) {
      kinds.push_back(SitePermission::microphone);
    }
    return kinds;
  }
  return {};
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer data) {
  auto kinds = kinds_of(request);
  PageEvents* events = remote_page_events(view_of(data));
  if (kinds.empty() || events == nullptr) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  auto pending = std::make_shared<PendingPermission>(request);
  events->permission_requested({.origin = origin_of(view), .kinds = std::move(kinds)},
                               [pending](bool allowed) {
                                 if (pending->answered) return;
                                 pending->answered = true;
                                 if (allowed) {
                                   webkit_permission_request_allow(pending->request.get());
                                 } else {
                                   webkit_permission_request_deny(pending->request.get());
                                 }
                               });
  return TRUE;
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification,
                              gpointer data) {
  PageEvents* events = remote_page_events(view_of(data));
  if (events == nullptr) return TRUE;
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  events->notification({.origin = origin_of(view),
                        .title = title != nullptr ? title : "",
                        .body = body != nullptr ? body : ""},
                       [kept = GRef<WebKitNotification>::share(notification)] {
                         webkit_notification_clicked(kept.get());
                       });
  return TRUE;
}

}  // namespace

bool within_gesture(GtkView& view, rules::PageBurst what) {
  if (view.gestures().spend(what)) return true;
  PageEvents* events = remote_page_events(view);
  return events != nullptr && events->beyond_gesture(what, origin_of(view.webkit()));
}

void connect_page_requests(GtkView& view) {
  view.connect(view.webkit(), "print", G_CALLBACK(on_print));
  view.connect(view.webkit(), "permission-request", G_CALLBACK(on_permission_request));
  view.connect(view.webkit(), "show-notification", G_CALLBACK(on_show_notification));
}

}  // namespace kivo::shell::engine
