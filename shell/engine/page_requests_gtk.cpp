#include "shell/engine/page_requests_gtk.h"

#include <memory>

#include "shell/engine/webkit_gtk.h"

namespace kivo::shell::engine {

namespace {

using native::SitePermission;

constexpr const char* link_key = "kivo-page-events";

// What a view's handlers need, kept on the view itself: the window's events while it lives.
struct PageLink {
  PageEvents* events = nullptr;
  bool own_pages = false;
};

PageLink* link_of(WebKitWebView* view) {
  return static_cast<PageLink*>(g_object_get_data(G_OBJECT(view), link_key));
}

// Our own pages may show dialogs; nothing that a page could later be trusted with.
PageEvents* any_page_events(WebKitWebView* view) {
  const PageLink* link = link_of(view);
  return link != nullptr ? link->events : nullptr;
}

template <typename T>
std::shared_ptr<T> keep(T* object) {
  g_object_ref(object);
  return std::shared_ptr<T>(object, [](T* o) { g_object_unref(o); });
}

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

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  // Leaving a page is decided where closing is handled.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  PageEvents* events = any_page_events(view);
  // Handled without a dialog: the page goes on as if it had been dismissed.
  if (events == nullptr) return TRUE;

  ScriptDialog request{.message = webkit_script_dialog_get_message(dialog)};
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) request.kind = ScriptDialog::Kind::confirm;
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    request.kind = ScriptDialog::Kind::prompt;
    const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
    request.default_text = text != nullptr ? text : "";
  }
  // The page waits until the last reference goes, which closes the dialog if nobody did.
  std::shared_ptr<WebKitScriptDialog> kept(webkit_script_dialog_ref(dialog),
                                           webkit_script_dialog_unref);
  events->script_dialog(std::move(request), [kept, type](ScriptDialogAnswer answer) {
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
      webkit_script_dialog_confirm_set_confirmed(kept.get(), answer.confirmed);
    }
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && answer.confirmed && answer.text) {
      webkit_script_dialog_prompt_set_text(kept.get(), answer.text->c_str());
    }
    // Closed from the loop: WebKit must not see its dialog closed while it still announces it.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer pending) -> gboolean {
          webkit_script_dialog_close(static_cast<WebKitScriptDialog*>(pending));
          return G_SOURCE_REMOVE;
        },
        webkit_script_dialog_ref(kept.get()),
        [](gpointer pending) {
          webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(pending));
        });
  });
  return TRUE;
}

void release_when_printed(WebKitPrintOperation* operation) {
  g_object_ref(operation);
  g_signal_connect(operation, "finished",
                   G_CALLBACK(+[](WebKitPrintOperation* done, gpointer) { g_object_unref(done); }),
                   nullptr);
}

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  PageEvents* events = any_page_events(view);
  if (events == nullptr) return TRUE;
  events->print_requested([view = keep(view), operation = keep(operation)] {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view.get()));
    GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
    if (webkit_print_operation_run_dialog(operation.get(), parent) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
      release_when_printed(operation.get());
    }
  });
  return TRUE;
}

// Refuses the request when the answer function goes unanswered.
struct PendingPermission {
  explicit PendingPermission(WebKitPermissionRequest* r) : request(r) { g_object_ref(request); }
  ~PendingPermission() {
    if (!answered) webkit_permission_request_deny(request);
    g_object_unref(request);
  }
  PendingPermission(const PendingPermission&) = delete;
  PendingPermission& operator=(const PendingPermission&) = delete;

  WebKitPermissionRequest* request;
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

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  auto kinds = kinds_of(request);
  PageEvents* events = remote_page_events(view);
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
                                   webkit_permission_request_allow(pending->request);
                                 } else {
                                   webkit_permission_request_deny(pending->request);
                                 }
                               });
  return TRUE;
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  PageEvents* events = remote_page_events(view);
  if (events == nullptr) return TRUE;
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  events->notification(
      {.title = title != nullptr ? title : "", .body = body != nullptr ? body : ""},
      [kept = keep(notification)] { webkit_notification_clicked(kept.get()); });
  return TRUE;
}

// A response that the view cannot show is saved instead, as browsers do; attachments already
// are by WebKit itself.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE || remote_page_events(view) == nullptr) {
    return FALSE;
  }
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_mime_type_supported(response_decision)) return FALSE;
  const guint status = webkit_uri_response_get_status_code(
      webkit_response_policy_decision_get_response(response_decision));
  // Errors and empty answers are not files.
  if (status < 200 || status >= 300 || status == 204 || status == 205) return FALSE;
  webkit_policy_decision_download(decision);
  return TRUE;
}

using Origins = std::function<NotificationOrigins()>;

GList* origin_list(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  for (const auto& origin : origins) {
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  return list;
}

void free_origin_list(GList* list) {
  g_list_free_full(list, [](gpointer origin) {
    webkit_security_origin_unref(static_cast<WebKitSecurityOrigin*>(origin));
  });
}

void on_initialize_notification_permissions(WebKitWebContext* context, gpointer data) {
  const auto known = (*static_cast<Origins*>(data))();
  GList* allowed = origin_list(known.allowed);
  GList* denied = origin_list(known.denied);
  webkit_web_context_initialize_notification_permissions(context, allowed, denied);
  free_origin_list(allowed);
  free_origin_list(denied);
}

void connect(WebKitWebView* view, const char* signal, GCallback handler, PageLink* link) {
  g_signal_connect(view, signal, handler, link);
}

}  // namespace

void watch_page_requests(WebKitWebView* view, const ViewSetup& setup) {
  auto* link = new PageLink{.events = setup.page_events, .own_pages = setup.own_pages};
  g_object_set_data_full(G_OBJECT(view), link_key, link,
                         [](gpointer data) { delete static_cast<PageLink*>(data); });
  connect(view, "script-dialog", G_CALLBACK(on_script_dialog), link);
  connect(view, "print", G_CALLBACK(on_print), link);
  connect(view, "permission-request", G_CALLBACK(on_permission_request), link);
  connect(view, "show-notification", G_CALLBACK(on_show_notification), link);
  connect(view, "decide-policy", G_CALLBACK(on_decide_policy), link);
  // Without it a page cannot even ask for the camera or the microphone.
  if (!setup.own_pages) {
    webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
  }
}

void forget_page_requests(WebKitWebView* view) {
  if (PageLink* link = link_of(view)) link->events = nullptr;
}

gpointer page_requests_data(WebKitWebView* view) { return link_of(view); }

PageEvents* remote_page_events(WebKitWebView* view) {
  const PageLink* link = link_of(view);
  return link != nullptr && !link->own_pages ? link->events : nullptr;
}

void keep_notification_permissions(WebKitWebContext* context,
                                   std::function<NotificationOrigins()> origins) {
  if (!origins) return;
  connect_with(context, "initialize-notification-permissions",
               G_CALLBACK(on_initialize_notification_permissions), Origins(std::move(origins)));
}

}  // namespace kivo::shell::engine
