#include "shell/engine/webkit_gtk.h"
#include "shell/page_call.h"

namespace kivo::shell::engine {

std::string bridge_signal() {
  return "script-message-received::" + std::string(native::message_handler_name);
}

void add_bridge(WebKitUserContentManager* content, std::string_view window_label) {
  const auto source = native::shell_globals_script(window_label);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  const std::string name(native::message_handler_name);
  webkit_user_content_manager_register_script_message_handler(content, name.c_str());
}

std::optional<std::string> bridge_message(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Calls travel as JSON text; anything else is not a call.
  if (value == nullptr || !jsc_value_is_string(value)) return std::nullopt;
  char* text = jsc_value_to_string(value);
  if (text == nullptr) return std::nullopt;
  std::string message(text);
  g_free(text);
  return message;
}

}  // namespace kivo::shell::engine
