#ifdef __WXGTK__

#include <wx/webview.h>

#include "shell/wx/engine_gtk.h"

namespace kivo::shell::native {

wxWebView* create_webview(wxWindow* parent, const AssetServer& /*server*/) {
  // The scheme is served by the shared context (prepare_engine), not per view. An empty address
  // loads nothing, so no blank page is left in the window's history before its own.
  wxWebView* view = wxWebView::New(parent, wxID_ANY, "");
  if (view != nullptr) refuse_new_windows(*view);
  return view;
}

void evaluate_script(wxWebView& view, const std::string& script) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  webkit_web_view_evaluate_javascript(native_view(view), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
#else
  webkit_web_view_run_javascript(native_view(view), script.c_str(), nullptr, nullptr, nullptr);
#endif
}

// wx focuses its own wrapper around the engine's widget, which leaves the page without keys.
void focus_webview(wxWebView& view) { gtk_widget_grab_focus(GTK_WIDGET(native_view(view))); }

std::string current_url(const wxWebView& view) {
  const char* uri = webkit_web_view_get_uri(native_view(view));
  return uri != nullptr ? uri : "";
}

}  // namespace kivo::shell::native

#endif
