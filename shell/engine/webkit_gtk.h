// Pieces of the WebKitGTK engine shared between its files.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/engine/engine.h"

namespace kivo::shell::engine {

// Serves kivo://localhost/… on `context` for every view of the process.
void register_app_scheme(WebKitWebContext* context, const AssetServer& server);

// The page-call bridge of our own pages: window.__KIVO_SHELL__ = {label} in the top frame at
// document start, and the message handler window.webkit.messageHandlers.kivo, whose messages
// arrive through `bridge_signal()` on the manager (connect before adding the bridge).
std::string bridge_signal();
void add_bridge(WebKitUserContentManager* content, std::string_view window_label);
// The text of a bridge message; nothing for anything but a string.
std::optional<std::string> bridge_message(WebKitJavascriptResult* result);

// Refuses every navigation, in any frame, and every new window, whose address fails `allowed`.
void lock_navigation(WebKitWebView* view, std::function<bool(std::string_view url)> allowed);

// Connects `handler` to `signal` of `instance` with a heap copy of `data` that lives as long as
// the connection.
template <typename Data>
void connect_with(gpointer instance, const char* signal, GCallback handler, Data data) {
  g_signal_connect_data(
      instance, signal, handler, new Data(std::move(data)),
      [](gpointer p, GClosure*) { delete static_cast<Data*>(p); }, GConnectFlags{});
}

}  // namespace kivo::shell::engine
