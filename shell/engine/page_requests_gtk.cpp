// What a page asks of its window beyond its dialogs: printing, permissions and notifications,
// handed to the window's page events. Our own pages may print; nothing else is theirs to ask.
// The print dialog is the toolkit's, shown by us without a loop of its own.
#include <gtk/gtkunixprint.h>

#include <functional>
#include <memory>
#include <utility>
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

// The print dialog of one operation, over the view's window but modal for nothing, so that the
// window's menu, its keys and its close button stay the user's while it shows. It goes with its
// window, and deletes itself once gone.
class PrintDialog {
 public:
  static void show(GtkWindow* parent, WebKitPrintOperation* operation,
                   std::function<void()> closed) {
    new PrintDialog(parent, operation, std::move(closed));
  }

 private:
  PrintDialog(GtkWindow* parent, WebKitPrintOperation* operation, std::function<void()> closed)
      : operation_(GRef<WebKitPrintOperation>::share(operation)), closed_(std::move(closed)) {
    auto* dialog = GTK_PRINT_UNIX_DIALOG(gtk_print_unix_dialog_new("Imprimir", parent));
    // What the engine's own dialog offers.
    gtk_print_unix_dialog_set_manual_capabilities(
        dialog, static_cast<GtkPrintCapabilities>(
                    GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                    GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                    GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                    GTK_PRINT_CAPABILITY_SCALE));
    GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
    auto fresh =
        GRef<GtkPrintSettings>::adopt(settings == nullptr ? gtk_print_settings_new() : nullptr);
    gtk_print_unix_dialog_set_settings(dialog, settings != nullptr ? settings : fresh.get());
    if (GtkPageSetup* setup = webkit_print_operation_get_page_setup(operation)) {
      gtk_print_unix_dialog_set_page_setup(dialog, setup);
    }
    gtk_print_unix_dialog_set_embed_page_setup(dialog, TRUE);
    gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    signals_.connect(dialog, "response", G_CALLBACK(on_response), this);
    signals_.connect(dialog, "key-press-event", G_CALLBACK(on_key), this);
    signals_.connect(dialog, "destroy", G_CALLBACK(on_destroy), this);
    // Shown, then given the keyboard, as a dialog of the window's own would be.
    gtk_widget_show(GTK_WIDGET(dialog));
    gtk_window_present(GTK_WINDOW(dialog));
  }

  static PrintDialog& self(gpointer data) { return *static_cast<PrintDialog*>(data); }

  static void on_response(GtkDialog* dialog, gint response, gpointer data) {
    if (response == GTK_RESPONSE_OK) self(data).print(GTK_PRINT_UNIX_DIALOG(dialog));
    gtk_widget_destroy(GTK_WIDGET(dialog));
  }

  void print(GtkPrintUnixDialog* dialog) {
    auto settings = GRef<GtkPrintSettings>::adopt(gtk_print_unix_dialog_get_settings(dialog));
    if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog)) {
      gtk_print_settings_set_printer(settings.get(), gtk_printer_get_name(printer));
    }
    webkit_print_operation_set_print_settings(operation_.get(), settings.get());
    webkit_print_operation_set_page_setup(operation_.get(),
                                          gtk_print_unix_dialog_get_page_setup(dialog));
    webkit_print_operation_print(operation_.get());
    Printing::keep(operation_.get());
  }

  // Ctrl+Q quits from here too, through the window's own menu.
  static gboolean on_key(GtkWidget* dialog, GdkEventKey* event, gpointer) {
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    if (parent == nullptr || modifiers != GDK_CONTROL_MASK ||
        gdk_keyval_to_lower(event->keyval) != GDK_KEY_q) {
      return FALSE;
    }
    return gtk_window_activate_key(parent, event);
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* dialog = static_cast<PrintDialog*>(data);
    if (auto closed = std::exchange(dialog->closed_, nullptr)) closed();
    // Not from inside the dialog's own signal.
    g_idle_add(
        [](gpointer gone) -> gboolean {
          delete static_cast<PrintDialog*>(gone);
          return G_SOURCE_REMOVE;
        },
        dialog);
  }

  GRef<WebKitPrintOperation> operation_;
  std::function<void()> closed_;
  Signals signals_;
};

// Opens the print dialog of `operation` over the window that holds `view`, if it is still there.
PageEvents::PrintDialog print_dialog(WebKitWebView* view, WebKitPrintOperation* operation) {
  return [view = std::make_shared<GWeak<WebKitWebView>>(view),
          operation = GRef<WebKitPrintOperation>::share(operation)](std::function<void()> closed) {
    const auto shown = view->get();
    GtkWidget* top = shown ? gtk_widget_get_toplevel(GTK_WIDGET(shown.get())) : nullptr;
    if (top == nullptr || !gtk_widget_is_toplevel(top)) {
      closed();
      return;
    }
    PrintDialog::show(GTK_WINDOW(top), operation.get(), std::move(closed));
  };
}

gboolean on_print(WebKitWebView* webkit, WebKitPrintOperation* operation, gpointer data) {
  if (PageEvents* events = view_of(data).page_events()) {
    events->print_requested(false, print_dialog(webkit, operation));
  }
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

gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  PageEvents* events = remote_page_events(view_of(data));
  if (events == nullptr) return TRUE;
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  events->notification(
      {.title = title != nullptr ? title : "", .body = body != nullptr ? body : ""},
      [kept = GRef<WebKitNotification>::share(notification)] {
        webkit_notification_clicked(kept.get());
      });
  return TRUE;
}

}  // namespace

void request_print(GtkView& view, bool by_user) {
  PageEvents* events = view.page_events();
  if (events == nullptr) return;
  auto operation = GRef<WebKitPrintOperation>::adopt(webkit_print_operation_new(view.webkit()));
  events->print_requested(by_user, print_dialog(view.webkit(), operation.get()));
}

void connect_page_requests(GtkView& view) {
  view.connect(view.webkit(), "print", G_CALLBACK(on_print));
  view.connect(view.webkit(), "permission-request", G_CALLBACK(on_permission_request));
  view.connect(view.webkit(), "show-notification", G_CALLBACK(on_show_notification));
}

}  // namespace kivo::shell::engine
