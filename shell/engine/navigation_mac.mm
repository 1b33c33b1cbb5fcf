// Where each navigation, new window and response of a view goes: the one handler of each of
// WebKit's policy calls, asking the rules in a fixed order, and where a download starts.
// Built with ARC.
#import <WebKit/WebKit.h>

#include <string>
#include <string_view>

#include "shell/engine/delegate_mac.h"
#include "shell/engine/downloads_mac.h"
#include "shell/engine/text_mac.h"
#include "shell/rules/download_response.h"
#include "shell/rules/link_routes.h"
#include "shell/system/opener.h"

using kivo::shell::engine::MacView;
using kivo::shell::engine::text_of;
namespace engine = kivo::shell::engine;
namespace rules = kivo::shell::rules;

// WebKit's own word on a user's gesture, with no public form: checked before use.
@interface WKNavigationAction (KivoUserGesture)
- (BOOL)_isUserInitiated;
@end

namespace {

// A user's own click or key: public WebKit tells it only for link activations.
bool user_gesture(WKNavigationAction* action) {
  if ([action respondsToSelector:@selector(_isUserInitiated)]) return [action _isUserInitiated];
  return action.navigationType == WKNavigationTypeLinkActivated;
}

bool is_error_page_link(std::string_view url) {
  return url.starts_with(engine::error_page_scheme) &&
         url.substr(engine::error_page_scheme.size(), 1) == ":";
}

enum class Decision { allow, cancel, hand_on, download, error_page_link };

WKNavigationActionPolicy policy(Decision decision, const std::string& url) {
  switch (decision) {
    case Decision::allow:
      return WKNavigationActionPolicyAllow;
    case Decision::download:
      return WKNavigationActionPolicyDownload;
    case Decision::hand_on:
      // One argument, no shell; the page stays where it is whatever the opener makes of it.
      kivo::shell::system::start_opener(url);
      return WKNavigationActionPolicyCancel;
    case Decision::cancel:
    case Decision::error_page_link:
      return WKNavigationActionPolicyCancel;
  }
  return WKNavigationActionPolicyCancel;
}

// A remote page's navigation in any frame: into the engine, to another application, or nowhere.
Decision route_navigation(WKNavigationAction* action, const std::string& url) {
  switch (rules::navigation_route(url, user_gesture(action))) {
    case rules::NavigationRoute::engine:
      // A link with the download attribute saves what it leads to, even what the view can show.
      return action.shouldPerformDownload ? Decision::download : Decision::allow;
    case rules::NavigationRoute::other_app:
      return Decision::hand_on;
    case rules::NavigationRoute::ignore:
      return Decision::cancel;
  }
  return Decision::cancel;
}

// A remote page's link or form that asks for a new window: a popup of ours (WebKit goes on to
// the UI delegate), the browser, another application, or nowhere. window.open comes straight to
// the UI delegate, which asks the same rules (popups_mac.mm).
Decision route_new_window(WKWebView* webView, WKNavigationAction* action, const std::string& url) {
  const auto route =
      rules::new_window_route({.page_url = text_of(webView.URL),
                               .target_url = url,
                               .link = action.navigationType == WKNavigationTypeLinkActivated,
                               .user_gesture = user_gesture(action)});
  switch (route) {
    case rules::NewWindowRoute::popup:
      return action.shouldPerformDownload ? Decision::download : Decision::allow;
    case rules::NewWindowRoute::browser:
    case rules::NewWindowRoute::other_app:
      return Decision::hand_on;
    case rules::NewWindowRoute::ignore:
      return Decision::cancel;
  }
  return Decision::cancel;
}

Decision decide(MacView& view, WKWebView* webView, WKNavigationAction* action,
                const std::string& url) {
  // 1. A view of our own pages may call native code: it never holds anybody else's page, in any
  //    frame, opens no window of any other address and saves nothing.
  if (view.own_pages()) return view.allowed(url) ? Decision::allow : Decision::cancel;
  // 2. Our error page's links are questions for the window, never places to go: asked before
  //    the link rules, which would refuse them or hand them on.
  if (is_error_page_link(url)) return Decision::error_page_link;
  // 3. A remote page's navigations and new windows go where the link rules say.
  if (action.targetFrame == nil) return route_new_window(webView, action, url);
  return route_navigation(action, url);
}

bool is_attachment(NSURLResponse* response) {
  if (![response isKindOfClass:[NSHTTPURLResponse class]]) return false;
  NSString* disposition =
      [(NSHTTPURLResponse*)response valueForHTTPHeaderField:@"Content-Disposition"];
  return [disposition.lowercaseString hasPrefix:@"attachment"];
}

std::optional<int> status_of(NSURLResponse* response) {
  if (![response isKindOfClass:[NSHTTPURLResponse class]]) return std::nullopt;
  return static_cast<int>(((NSHTTPURLResponse*)response).statusCode);
}

}  // namespace

@interface KivoViewDelegate (Navigation)
@end

@implementation KivoViewDelegate (Navigation)

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)action
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  MacView* view = self.view;
  if (view == nullptr) {
    decisionHandler(WKNavigationActionPolicyCancel);
    return;
  }
  const std::string url = text_of(action.request.URL);
  const Decision decision = decide(*view, webView, action, url);
  decisionHandler(policy(decision, url));
  // Reported once WebKit has its answer: the window may load its next page at once.
  if (decision == Decision::error_page_link) view->events().error_page_link(url);
}

// A response that the view cannot show, or that the server sends as an attachment, is saved
// instead, as browsers do; a server's error page is shown, never saved.
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
  MacView* view = self.view;
  if (view != nullptr && navigationResponse.forMainFrame) view->load_responded();
  const bool download =
      view != nullptr && view->remote_page_events() != nullptr &&
      rules::saved_as_file({.status = status_of(navigationResponse.response),
                            .can_show = navigationResponse.canShowMIMEType != NO,
                            .attachment = is_attachment(navigationResponse.response)});
  decisionHandler(download ? WKNavigationResponsePolicyDownload : WKNavigationResponsePolicyAllow);
}

// The engine's downloads keep each one from here to its end, whatever happens to this view.
- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download {
  [self keepDownload:download];
}

- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download {
  [self keepDownload:download];
}

- (void)keepDownload:(WKDownload*)download {
  MacView* view = self.view;
  // Only a remote page's view may download: our own pages have nothing to save.
  if (view == nullptr || view->remote_page_events() == nullptr) {
    [download cancel:nil];
    return;
  }
  [view->parts().downloads keep:download];
}

@end
