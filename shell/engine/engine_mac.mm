// The engine layer on macOS: WKWebView beneath wx's webview. WebKit binds a scheme handler to each
// view's configuration at creation, so the packaged pages are registered per view, before the
// view is created; website data persists in WebKit's default store without help.
#ifdef __WXMAC__

#import <WebKit/WebKit.h>

#include <wx/filesys.h>
#include <wx/mstream.h>
#include <wx/webview.h>

#include <functional>
#include <string>

#include "shell/wx/engine.h"
#include "shell/page_call.h"
#include "shell/page_origin.h"

@interface KivoMessageSink : NSObject <WKScriptMessageHandler>
- (instancetype)initWithSink:(std::function<void(std::string)>)sink;
@end

@implementation KivoMessageSink {
  std::function<void(std::string)> _sink;
}

- (instancetype)initWithSink:(std::function<void(std::string)>)sink {
  if ((self = [super init])) _sink = std::move(sink);
  return self;
}

- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message {
  // Calls travel as JSON text; anything else is not a call.
  if (![message.body isKindOfClass:[NSString class]]) return;
  const char* text = [(NSString*)message.body UTF8String];
  if (text != nullptr && _sink) _sink(std::string(text));
}
@end

namespace kivo::shell::native {

namespace {

WKWebView* native_view(const wxWebView& view) {
  return (__bridge WKWebView*)view.GetNativeBackend();
}

NSString* ns_string(const std::string& text) {
  return [NSString stringWithUTF8String:text.c_str()];
}

// The path of kivo://localhost/<path>, without query or fragment.
std::string path_of(const std::string& url) {
  const auto authority = url.find("://");
  if (authority == std::string::npos) return {};
  const auto slash = url.find('/', authority + 3);
  if (slash == std::string::npos) return {};
  auto path = url.substr(slash);
  return path.substr(0, path.find_first_of("?#"));
}

class PackagedPages final : public wxWebViewHandler {
 public:
  explicit PackagedPages(const AssetServer& server)
      : wxWebViewHandler(wxString::FromUTF8(std::string(app_scheme))), server_(server) {}

  wxFSFile* GetFile(const wxString& uri) override {
    const std::string url = uri.utf8_string();
    const auto origin = origin_of(url);
    if (!origin || origin->host != app_host || !origin->port.empty()) return nullptr;
    const std::string escaped = path_of(url);
    NSString* decoded = [ns_string(escaped) stringByRemovingPercentEncoding];
    auto served = server_(decoded != nil ? std::string([decoded UTF8String]) : escaped);
    if (!served) return nullptr;
    wxMemoryOutputStream body;
    body.Write(served->body.data(), served->body.size());
    // The MIME type is ours: wx's guess from the system database would not do for every asset.
    return new wxFSFile(new wxMemoryInputStream(body), uri,
                        wxString::FromUTF8(served->content_type), wxEmptyString, wxDateTime::Now());
  }

 private:
  const AssetServer& server_;
};

}  // namespace

void name_process(const std::string& /*identifier*/) {}

void prepare_engine(const AssetServer& /*server*/,
                    const std::optional<std::filesystem::path>& /*data_dir*/) {}

wxWebView* create_webview(wxWindow* parent, const AssetServer& server) {
  wxWebView* view = wxWebView::New();
  if (view == nullptr) return nullptr;
  view->RegisterHandler(wxSharedPtr<wxWebViewHandler>(new PackagedPages(server)));
  if (!view->Create(parent, wxID_ANY, "about:blank")) {
    delete view;
    return nullptr;
  }
  return view;
}

void evaluate_script(wxWebView& view, const std::string& script) {
  [native_view(view) evaluateJavaScript:ns_string(script) completionHandler:nil];
}

void focus_webview(wxWebView& view) { view.SetFocus(); }

std::string current_url(const wxWebView& view) {
  NSURL* url = native_view(view).URL;
  return url != nil ? std::string([url.absoluteString UTF8String]) : std::string();
}

void attach_bridge(wxWebView& view, std::string_view window_label,
                   std::function<void(std::string message)> on_message) {
  WKUserContentController* content = native_view(view).configuration.userContentController;
  WKUserScript* script =
      [[WKUserScript alloc] initWithSource:ns_string(shell_globals_script(window_label))
                             injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                          forMainFrameOnly:YES];
  [content addUserScript:script];
  KivoMessageSink* sink = [[KivoMessageSink alloc] initWithSink:std::move(on_message)];
  [content addScriptMessageHandler:sink name:ns_string(std::string(message_handler_name))];
#if !__has_feature(objc_arc)
  [script release];
  [sink release];
#endif
}

void restrict_navigation(wxWebView& view, std::function<bool(std::string_view url)> allowed) {
  // wx's navigation delegate asks through this event for every frame's navigations; wx's UI
  // delegate already refuses new windows.
  view.Bind(wxEVT_WEBVIEW_NAVIGATING, [allowed = std::move(allowed)](wxWebViewEvent& event) {
    if (!allowed(event.GetURL().utf8_string())) event.Veto();
  });
}

}  // namespace kivo::shell::native

#endif
