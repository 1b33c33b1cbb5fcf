// What the shell needs of the web engine beneath wxWebView, one implementation per platform
// (WebKitGTK: *_gtk.cpp, WKWebView: engine_mac.mm). wx's own script calls wrap the code in eval(),
// which a page's Content-Security-Policy can forbid, so scripts go through the engine directly.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/assets.h"

class wxWebView;
class wxWindow;

namespace kivo::shell::native {

// Answers a request for a packaged page by its path.
using AssetServer = std::function<std::expected<ServedAsset, std::string>(std::string_view path)>;

// Before the toolkit starts: the name under which the engine files the application's website
// data by default (GTK: $XDG_DATA_HOME/<name>, $XDG_CACHE_HOME/<name>).
void name_process(const std::string& identifier);

// Once per process, before the first webview: our scheme for every webview of the application,
// served by `server`, which must live as long as the application; cookies kept in `data_dir` when
// there is one, like the rest of the website data (see name_process).
void prepare_engine(const AssetServer& server,
                    const std::optional<std::filesystem::path>& data_dir);

// A webview that has loaded nothing yet (or about:blank), child of `parent`; nullptr when the
// engine is not available.
wxWebView* create_webview(wxWindow* parent, const AssetServer& server);

void evaluate_script(wxWebView& view, const std::string& script);
// Gives the page the keyboard focus within its window.
void focus_webview(wxWebView& view);
std::string current_url(const wxWebView& view);

// Defines window.__KIVO_SHELL__ = {label} in the top frame at document start, from the next load
// on, and hands every string posted to window.webkit.messageHandlers.kivo to `on_message`.
void attach_bridge(wxWebView& view, std::string_view window_label,
                   std::function<void(std::string message)> on_message);

// Refuses every navigation, in any frame, and every new window, whose address fails `allowed`.
void restrict_navigation(wxWebView& view, std::function<bool(std::string_view url)> allowed);

}  // namespace kivo::shell::native
