#include "shell/engine/view_gtk.h"

#include "shell/engine/page_requests_gtk.h"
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
  if (event == WEBKIT_LOAD_COMMITTED) self(data).events().navigated();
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

}  // namespace

GtkView::GtkView(WebKitWebContext* context, const ViewSetup& setup, ViewEvents& events)
    : events_(events) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (setup.own_pages) {
    connect(content, bridge_signal().c_str(), G_CALLBACK(on_bridge_message));
    add_bridge(content, setup.window_label);
  }
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_ref_sink(view_);
  if (setup.own_pages) {
    // Script messages carry no origin and reach every frame: a view that may call native code
    // must never hold anybody else's page.
    lock_navigation(view_, setup.allowed);
  }
  connect(view_, "load-changed", G_CALLBACK(on_load_changed));
  watch_page_requests(view_, setup);
  if (!setup.first_url.empty()) load(setup.first_url);
}

GtkView::~GtkView() {
  forget_page_requests(view_);
  for (const auto& [instance, id] : handlers_) g_signal_handler_disconnect(instance, id);
  g_object_unref(view_);
}

void GtkView::connect(gpointer instance, const char* signal, GCallback handler) {
  handlers_.emplace_back(instance, g_signal_connect(instance, signal, handler, this));
}

void GtkView::load(const std::string& url) { webkit_web_view_load_uri(view_, url.c_str()); }

void GtkView::run_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      shell_world, nullptr, nullptr, nullptr, nullptr);
}

void GtkView::run_page_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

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
