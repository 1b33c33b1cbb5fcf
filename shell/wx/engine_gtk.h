// Pieces of the WebKitGTK engine layer shared between its files.
#pragma once

#ifdef __WXGTK__

#include <filesystem>
#include <optional>

#include <webkit2/webkit2.h>

#include "shell/wx/engine.h"

class wxWebView;

namespace kivo::shell::native {

WebKitWebView* native_view(const wxWebView& view);

// wx creates every webview on WebKit's default context; the scheme and the storage go there.
void register_app_scheme(WebKitWebContext* context, const AssetServer& server);
// Replaces wx's answer to window.open (the same view again, which WebKit 2.50 aborts on) with
// none: no new window opens.
void refuse_new_windows(wxWebView& view);
void keep_website_data(WebKitWebContext* context, const std::filesystem::path& data_dir);

}  // namespace kivo::shell::native

#endif
