#include "shell/engine/view_gtk.h"

#include "shell/engine/page_requests_gtk.h"
#include "shell/engine/remote_view_gtk.h"
#include "shell/engine/webkit_gtk.h"

namespace kivo::shell::engine {

namespace {

// The world in which the shell's own scripts run, apart from the page's.
constexpr const char* shell_world = "kivo-shell";

GtkView& self(gpointer data) { return *static_cast<GtkView*>(data); }

void on_bridge_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  if (auto message = bridge_message(result)) self(data).events().page_message(std::move(*message));
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  self(data).load_changed(event);
}

const char* editing_command(EditCommand command) {
  switch (command) {
    case EditCommand::undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case EditCommand::redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case EditCommand::cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case EditCommand::copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case EditCommand::paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case EditCommand::select_all:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
  }
  return WEBKIT_EDITING_COMMAND_SELECT_ALL;
}

struct ScriptDone {
  std::weak_ptr<bool> view_alive;
  std::function<void(bool)> done;
};

void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptDone> pending(static_cast<ScriptDone*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  if (!pending->view_alive.expired()) pending->done(value != nullptr);
}

GdkRGBA rgba(Colour colour) {
  return {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
}

}  // namespace

GtkView::GtkView(WebKitWebContext* context, const ViewSetup& setup, ViewEvents& events)
    : events_(events) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (setup.own_pages) {
    connect(content, bridge_signal().c_str(), G_CALLBACK(on_bridge_message));
    add_bridge(content, setup.window_label);
  }
  // A view opened by a page shares its opener's context and web process.
  auto* opener = static_cast<GtkView*>(setup.opener);
  view_ = opener != nullptr
              ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener->webkit(),
                                             "user-content-manager", content, nullptr))
              : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                             "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_ref_sink(view_);
  const GdkRGBA background = rgba(setup.background);
  webkit_web_view_set_background_color(view_, &background);
  if (setup.own_pages) {
    // Script messages carry no origin and reach every frame: a view that may call native code
    // must never hold anybody else's page.
    lock_navigation(view_, setup.allowed);
  }
  connect(view_, "load-changed", G_CALLBACK(on_load_changed));
  watch_page_requests(view_, setup);
  watch_reserved_keys();
  watch_failures();
  if (!setup.own_pages) {
    open_new_windows(*this);
    route_links(*this);
    connect_shortcuts(*this);
    connect_find(*this);
    ask_before_leaving(*this);
  }
  if (!setup.first_url.empty()) load(setup.first_url);
}

GtkView::~GtkView() {
  forget_page_requests(view_);
  for (const auto& [instance, id] : handlers_) g_signal_handler_disconnect(instance, id);
  g_object_unref(view_);
}

void GtkView::connect(gpointer instance, const char* signal, GCallback handler,
                      GConnectFlags flags) {
  handlers_.emplace_back(instance,
                         g_signal_connect_data(instance, signal, handler, this, nullptr, flags));
}

void GtkView::load_changed(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      ++loads_started_;
      current_is_error_page_ = std::exchange(error_page_pending_, false);
      current_failed_ = false;
      return;
    case WEBKIT_LOAD_COMMITTED:
      events_.navigated();
      return;
    case WEBKIT_LOAD_FINISHED:
      if (!current_is_error_page_ && !current_failed_) events_.loaded();
      return;
    case WEBKIT_LOAD_REDIRECTED:
      return;
  }
}

void GtkView::load(const std::string& url) { webkit_web_view_load_uri(view_, url.c_str()); }

void GtkView::run_script(const std::string& script, std::function<void(bool ran)> done) {
  GAsyncReadyCallback callback = nullptr;
  ScriptDone* pending = nullptr;
  if (done) {
    callback = on_script_done;
    pending = new ScriptDone{alive_, std::move(done)};
  }
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      shell_world, nullptr, nullptr, callback, pending);
}

void GtkView::run_page_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkView::reload() { webkit_web_view_reload(view_); }

void GtkView::show_error_page(const std::string& html, const std::string& failed_url) {
  error_page_pending_ = true;
  webkit_web_view_load_alternate_html(view_, html.c_str(), failed_url.c_str(), nullptr);
}

bool GtkView::responsive() const {
  return webkit_web_view_get_is_web_process_responsive(view_) != FALSE;
}

void GtkView::end_page_process() { webkit_web_view_terminate_web_process(view_); }

std::string GtkView::url() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr ? uri : "";
}

// Focuses the engine's own widget: the page gets the keyboard.
void GtkView::focus() { gtk_widget_grab_focus(GTK_WIDGET(view_)); }

void GtkView::edit(EditCommand command) {
  webkit_web_view_execute_editing_command(view_, editing_command(command));
}

}  // namespace kivo::shell::engine
