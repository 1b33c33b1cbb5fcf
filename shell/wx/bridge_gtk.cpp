/*
 * Connects a page to the shell on WebKitGTK. attach_bridge adds a script that sets up the page's
 * globals and registers a named message handler; what the page posts there arrives in
 * on_script_message, which passes strings on to the callback. Everything hangs on the view's
 * content manager. Call it before the first page is loaded, since the script takes effect when a
 * document starts.
 */
#ifdef __WXGTK__

#include <wx/webview.h>

#include "shell/wx/engine_gtk.h"
#include "shell/page_call.h"

namespace kivo::shell::native {

namespace {

using MessageSink = std::function<void(std::string)>;

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Calls travel as JSON text; anything else is not a call.
  if (value == nullptr || !jsc_value_is_string(value)) return;
  // The text is a fresh allocation; it is copied into a std::string and freed before the callback
  // runs.
  char* text = jsc_value_to_string(value);
  if (text == nullptr) return;
  std::string message(text);
  g_free(text);
  (*static_cast<MessageSink*>(data))(std::move(message));
}

}  // namespace

void attach_bridge(wxWebView& view, std::string_view window_label,
                   std::function<void(std::string message)> on_message) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native_view(view));

  const auto source = shell_globals_script(window_label);
  // Runs before the page's own scripts, so they find the globals in place. Embedded frames do not
  // get the script.
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  const std::string name(message_handler_name);
  webkit_user_content_manager_register_script_message_handler(content, name.c_str());
  // The part after "::" is the signal's detail: messages for handlers of other names do not come
  // here.
  const std::string signal = "script-message-received::" + name;
  // The callback lives on the heap as long as the connection, whose closure deletes it.
  g_signal_connect_data(
      content, signal.c_str(), G_CALLBACK(on_script_message),
      new MessageSink(std::move(on_message)),
      [](gpointer data, GClosure*) { delete static_cast<MessageSink*>(data); }, GConnectFlags{});
}

}  // namespace kivo::shell::native

#endif
