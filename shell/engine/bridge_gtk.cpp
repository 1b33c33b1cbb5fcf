// The page-call bridge of our own pages: window.__KIVO_SHELL__ = {label} in the top frame at
// document start, and the message handler window.webkit.messageHandlers.kivo, whose messages go
// to the window.
#include <optional>
#include <string>

#include "shell/bridge/page_call.h"
#include "shell/engine/view_gtk.h"

namespace kivo::shell::engine {

namespace {

// The text of a bridge message; nothing for anything but a string.
std::optional<std::string> message_text(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Calls travel as JSON text; anything else is not a call.
  if (value == nullptr || !jsc_value_is_string(value)) return std::nullopt;
  char* text = jsc_value_to_string(value);
  if (text == nullptr) return std::nullopt;
  std::string message(text);
  g_free(text);
  return message;
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  if (auto message = message_text(result)) view_of(data).events().page_message(std::move(*message));
}

}  // namespace

void connect_bridge(GtkView& view, WebKitUserContentManager* content, std::string_view label) {
  const std::string name(bridge::message_handler_name);
  // Connected before the handler is registered, so that no message comes unheard.
  view.connect(content, ("script-message-received::" + name).c_str(), G_CALLBACK(on_message));
  const auto source = bridge::shell_globals_script(label);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(content, name.c_str());
}

}  // namespace kivo::shell::engine
