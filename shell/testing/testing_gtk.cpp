/*
 * Looks into a window's frame and web view through wx, GTK and WebKit, and turns WebKit's
 * asynchronous calls into blocking ones. eval_js and save_screenshot start a call, then let the
 * event loop run in wait_until until the callback has filled a shared Pending. Script dialogs are
 * noted by an emission hook for the whole process, which finds the list to write to on the view
 * itself. Since the waits run the loop, windows may open, close or navigate before such a probe
 * returns.
 */
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/testing/testing.h"
#include "shell/wx/frame.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::testing {

namespace {

wx::ShellFrame* frame_of(App& app, std::string_view label) {
  return dynamic_cast<wx::ShellApp&>(app).find_frame(label);
}

// Null covers both an unknown label and a frame that has no view, so the probes built on this
// report the two cases alike. The pointer is borrowed from the frame: look it up again after the
// event loop has run.
WebKitWebView* view_of(App& app, std::string_view label) {
  wx::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr || frame->view() == nullptr) return nullptr;
  return WEBKIT_WEB_VIEW(frame->view()->native_handle());
}

// Outlives the wait when the page answers late: WebKit still calls back into it.
struct Pending {
  // Set last by the callbacks, once `result` holds the outcome; the waiting function tests it
  // between events.
  bool done = false;
  std::expected<std::string, std::string> result = std::unexpected("no answer");
};

void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes over the heap-allocated shared_ptr passed as `data`, so that every path releases it.
  // After a timeout this is the last reference, and Pending goes with it.
  std::unique_ptr<std::shared_ptr<Pending>> box(static_cast<std::shared_ptr<Pending>*>(data));
  Pending& pending = **box;
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  // A null value means that the script threw, its promise was rejected or the call itself failed;
  // the error then carries the message.
  if (value == nullptr) {
    pending.result = std::unexpected(error != nullptr ? error->message : "script failed");
    if (error != nullptr) g_error_free(error);
  } else {
    // undefined has no JSON form, so a body without a return statement gives "null", the same text
    // as `return null`. A body of `return [1, 'a']` gives `[1,"a"]`, and a returned string keeps
    // its JSON quotes.
    char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
    pending.result = json != nullptr ? std::string(json) : std::string("null");
    g_free(json);
    g_object_unref(value);
  }
  pending.done = true;
}

void on_snapshot_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Pending>> box(static_cast<std::shared_ptr<Pending>*>(data));
  Pending& pending = **box;
  GError* error = nullptr;
  cairo_surface_t* surface =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (surface == nullptr) {
    pending.result = std::unexpected(error != nullptr ? error->message : "no snapshot");
    if (error != nullptr) g_error_free(error);
  } else {
    // Until now `result` has carried the target path that save_screenshot put there, so it must be
    // read before the outcome replaces it.
    const auto path = pending.result.value_or("");
    pending.result = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS
                         ? std::expected<std::string, std::string>(path)
                         : std::unexpected("cannot write the PNG");
    cairo_surface_destroy(surface);
  }
  pending.done = true;
}

using Dialogs = std::vector<std::string>;
constexpr const char* dialogs_key = "kivo-testing-dialogs";

// Watches every view's script dialogs before any handler, without taking part: the shell still
// shows its own dialog. Views without a list are not recorded.
gboolean on_script_dialog_emitted(GSignalInvocationHint*, guint count, const GValue* values,
                                  gpointer) {
  // Returning FALSE from an emission hook removes it for good, so even an emission that is skipped
  // must answer TRUE.
  if (count < 2) return TRUE;
  // The first value is the view that emitted the signal, the second its dialog. Both are only lent
  // for the emission, which is why the message is copied into the list.
  auto* dialogs = static_cast<Dialogs*>(
      g_object_get_data(G_OBJECT(g_value_get_object(&values[0])), dialogs_key));
  auto* dialog = static_cast<WebKitScriptDialog*>(g_value_get_boxed(&values[1]));
  if (dialogs != nullptr && dialog != nullptr) {
    dialogs->emplace_back(webkit_script_dialog_get_message(dialog));
  }
  return TRUE;  // stays installed
}

}  // namespace

std::optional<WindowState> window_state(App& app, std::string_view label) {
  const wx::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr) return std::nullopt;
  WindowState state;
  state.title = frame->GetTitle().utf8_string();
  const wxSize client = frame->GetClientSize();
  state.client = {client.GetWidth(), client.GetHeight()};
  const wxSize min = frame->GetMinClientSize();
  state.min_client = {min.GetWidth(), min.GetHeight()};
  const wxSize outer = frame->GetSize();
  state.outer = {outer.GetWidth(), outer.GetHeight()};
  const wxPoint position = frame->GetPosition();
  state.x = position.x;
  state.y = position.y;
  state.maximizable = frame->HasFlag(wxMAXIMIZE_BOX);
  state.shown = frame->IsShown();
  state.full_screen = frame->IsFullScreen();
  state.urgent = gtk_window_get_urgency_hint(GTK_WINDOW(frame->GetHandle())) != FALSE;
  // GTK allocates the list anew but adds no references to the icons, so the list alone is freed.
  GList* icons = gtk_window_get_icon_list(GTK_WINDOW(frame->GetHandle()));
  state.has_icon = icons != nullptr;
  g_list_free(icons);
  // What the window system is told, not only wx's style flag.
  state.resizable = gtk_window_get_resizable(GTK_WINDOW(frame->GetHandle())) != FALSE;
  return state;
}

bool record_script_dialogs(App& app, std::string_view label) {
  // The view is looked up first: its existence also means that WebKit's view class is loaded,
  // which g_signal_lookup needs to find the signal by name.
  WebKitWebView* view = view_of(app, label);
  if (view == nullptr) return false;
  // One hook for the process; the list on the view says which views it records.
  static const gulong hook =
      g_signal_add_emission_hook(g_signal_lookup("script-dialog", WEBKIT_TYPE_WEB_VIEW), 0,
                                 on_script_dialog_emitted, nullptr, nullptr);
  (void)hook;
  // The view owns its list and deletes it when it is finalized. Setting the key again deletes the
  // earlier list, so a second call for the same window starts with an empty record.
  g_object_set_data_full(G_OBJECT(view), dialogs_key, new Dialogs,
                         [](gpointer p) { delete static_cast<Dialogs*>(p); });
  return true;
}

// Returns a copy, so later dialogs do not change what the caller holds. A window that is missing
// or not recorded gives an empty list, just like one without dialogs.
std::vector<std::string> script_dialogs(App& app, std::string_view label) {
  WebKitWebView* view = view_of(app, label);
  if (view == nullptr) return {};
  const auto* dialogs = static_cast<Dialogs*>(g_object_get_data(G_OBJECT(view), dialogs_key));
  return dialogs != nullptr ? *dialogs : Dialogs{};
}

std::expected<std::string, std::string> eval_js(App& app, std::string_view label,
                                                std::string_view body,
                                                std::chrono::milliseconds timeout) {
  WebKitWebView* view = view_of(app, label);
  if (view == nullptr) return std::unexpected("no such window");
  auto pending = std::make_shared<Pending>();
  const std::string source(body);
  // The callback gets its own shared_ptr on the heap, because the wait below may give up first. No
  // cancellable is passed: after a timeout the script goes on running in the page.
  webkit_web_view_call_async_javascript_function(
      view, source.c_str(), static_cast<gssize>(source.size()), nullptr, nullptr, nullptr, nullptr,
      on_script_done, new std::shared_ptr<Pending>(pending));
  if (!wait_until([&] { return pending->done; }, timeout)) return std::unexpected("timed out");
  return pending->result;
}

std::optional<std::string> current_url(App& app, std::string_view label) {
  WebKitWebView* view = view_of(app, label);
  if (view == nullptr) return std::nullopt;
  const char* uri = webkit_web_view_get_uri(view);
  // A view that has loaded nothing yet has no address and gives "", which keeps it apart from a
  // missing window.
  return uri != nullptr ? uri : "";
}

bool wait_for_page(App& app, std::string_view label, std::string_view prefix,
                   std::chrono::milliseconds timeout) {
  return wait_until(
      [&] {
        // Looked up again in every round, since the window may open or close while the loop runs;
        // until it exists the wait simply goes on.
        WebKitWebView* view = view_of(app, label);
        // The address can already be the new one while the page is still loading, so a matching
        // prefix alone would end the wait too early.
        if (view == nullptr || webkit_web_view_is_loading(view)) return false;
        const char* uri = webkit_web_view_get_uri(view);
        return uri != nullptr && std::string_view(uri).starts_with(prefix);
      },
      timeout);
}

std::optional<unsigned long> x11_window(App& app, std::string_view label) {
  wx::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr) return std::nullopt;
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(frame->GetHandle()));
  // There is no GdkWindow before the widget is realized, and under another backend such as Wayland
  // it has no X11 id.
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return std::nullopt;
  return gdk_x11_window_get_xid(window);
}

bool save_screenshot(App& app, std::string_view label, const std::filesystem::path& png,
                     std::chrono::milliseconds timeout) {
  WebKitWebView* view = view_of(app, label);
  if (view == nullptr) return false;
  auto pending = std::make_shared<Pending>();
  // Hands the path to on_snapshot_done, which replaces it with the outcome. The value is therefore
  // already set while waiting, and only `done` tells that the picture has been written.
  pending->result = png.string();
  webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, on_snapshot_done, new std::shared_ptr<Pending>(pending));
  return wait_until([&] { return pending->done; }, timeout) && pending->result.has_value();
}

}  // namespace kivo::shell::testing
