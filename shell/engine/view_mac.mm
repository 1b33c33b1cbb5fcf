// A WKWebView and its delegates. Built with ARC.
#import <WebKit/WebKit.h>

#include <optional>

#include "shell/bridge/page_call.h"
#include "shell/engine/page_requests_mac.h"
#include "shell/engine/view_mac.h"
#include "shell/rules/link_routes.h"
#include "shell/system/opener.h"

using kivo::shell::engine::Certificate;
using kivo::shell::engine::FindStep;
using kivo::shell::engine::LoadFailure;
using kivo::shell::engine::MacView;
using kivo::shell::engine::TrustedHosts;
using kivo::shell::engine::View;
using kivo::shell::engine::ViewEvents;
using kivo::shell::engine::ViewSetup;
using kivo::shell::engine::WindowFeatures;
namespace bridge = kivo::shell::bridge;
namespace rules = kivo::shell::rules;

// Calls that WebKit makes to its own browser and offers no public form of; each is checked with
// respondsToSelector: before use.
@interface WKWebView (KivoPrivate)
- (BOOL)_tryClose;
@end

@interface WKNavigationAction (KivoPrivate)
- (BOOL)_isUserInitiated;
@end

// The user's answer to a page's beforeunload question. WebKit requires every completion handler
// to be called: a question never answered (its window went first) is answered "stay".
@interface KivoLeaveAnswer : NSObject
- (instancetype)initWithHandler:(void (^)(BOOL))handler;
- (void)answer:(BOOL)leave;
@end

@implementation KivoLeaveAnswer {
  void (^_handler)(BOOL);
}

- (instancetype)initWithHandler:(void (^)(BOOL))handler {
  if ((self = [super init])) _handler = [handler copy];
  return self;
}

- (void)answer:(BOOL)leave {
  if (_handler == nil) return;
  void (^handler)(BOOL) = _handler;
  _handler = nil;
  handler(leave);
}

- (void)dealloc {
  [self answer:NO];
}
@end

namespace {

// A user's own click or key: public WebKit tells it only for link activations.
bool user_gesture(WKNavigationAction* action) {
  if ([action respondsToSelector:@selector(_isUserInitiated)]) return [action _isUserInitiated];
  return action.navigationType == WKNavigationTypeLinkActivated;
}

std::string utf8(NSString* text) {
  const char* bytes = text.UTF8String;
  return bytes != nullptr ? std::string(bytes) : std::string();
}

std::string text_of(NSURL* url) { return utf8(url.absoluteString); }

// How often the page is asked whether it still answers, and how long it may take. WKWebView has
// no public notion of a page that stopped answering: a script of our own world tells.
constexpr NSTimeInterval heartbeat_every = 1.5;
constexpr NSTimeInterval heartbeat_late = 3.0;

}  // namespace

// Receives the bridge's messages, decides navigations and new windows, follows loads, answers
// certificate challenges and carries the page's requests to the window for one view.
@interface KivoViewDelegate : NSObject <WKScriptMessageHandler, WKNavigationDelegate, WKUIDelegate>
- (instancetype)initWithEvents:(ViewEvents*)events
                         setup:(const ViewSetup&)setup
                       trusted:(std::shared_ptr<const TrustedHosts>)trusted;
- (void)forget;
- (void)errorPagePending;
- (void)watchResponsiveness:(WKWebView*)view;
@property(nonatomic, readonly) uint64_t loadsStarted;
@property(nonatomic, readonly) BOOL responsive;
- (WKWebViewConfiguration*)popupConfiguration;
- (void)showWhenReady:(WindowFeatures)features;
- (void)reportFound:(BOOL)found;
@end

@implementation KivoViewDelegate {
  ViewEvents* _events;
  bool _ownPages;
  std::function<bool(std::string_view)> _allowed;
  KivoPageRequests* _requests;
  WKWebViewConfiguration* _popupConfiguration;
  std::shared_ptr<const TrustedHosts> _trusted;
  BOOL _errorPagePending;
  BOOL _currentIsErrorPage;
  BOOL _currentFailed;
  NSTimer* _heartbeat;
  NSDate* _askedSince;  // nil: no question open
  __weak WKWebView* _view;
}

- (instancetype)initWithEvents:(ViewEvents*)events
                         setup:(const ViewSetup&)setup
                       trusted:(std::shared_ptr<const TrustedHosts>)trusted {
  if ((self = [super init])) {
    _events = events;
    _ownPages = setup.own_pages;
    _allowed = setup.own_pages ? setup.allowed : nullptr;
    _requests = [[KivoPageRequests alloc] initWithSetup:setup];
    _trusted = std::move(trusted);
    _responsive = YES;
  }
  return self;
}

// The view outlives its C++ owner for a moment while AppKit tears it down.
- (void)forget {
  _events = nullptr;
  [_requests forget];
  [_heartbeat invalidate];
  _heartbeat = nil;
}

// What the page asks for (dialogs, permissions, downloads) is answered by _requests.
- (BOOL)respondsToSelector:(SEL)selector {
  return [super respondsToSelector:selector] || [_requests respondsToSelector:selector];
}

- (id)forwardingTargetForSelector:(SEL)selector {
  return [_requests respondsToSelector:selector] ? _requests
                                                 : [super forwardingTargetForSelector:selector];
}

- (void)errorPagePending {
  _errorPagePending = YES;
}

- (void)watchResponsiveness:(WKWebView*)view {
  _view = view;
  __weak KivoViewDelegate* weakSelf = self;
  _heartbeat = [NSTimer scheduledTimerWithTimeInterval:heartbeat_every
                                               repeats:YES
                                                 block:^(NSTimer*) {
                                                   [weakSelf beat];
                                                 }];
}

- (void)beat {
  WKWebView* view = _view;
  if (view == nil || _events == nullptr) return;
  // A page waiting for the user to answer its dialog is not stuck.
  if ([_requests waitingForUser]) {
    _askedSince = nil;
    return;
  }
  if (_askedSince != nil) {
    // Still waiting for the last answer: late enough, and the page counts as stuck.
    if (_responsive && -[_askedSince timeIntervalSinceNow] > heartbeat_late) {
      _responsive = NO;
      _events->responsiveness_changed(false);
    }
    return;
  }
  _askedSince = [NSDate date];
  __weak KivoViewDelegate* weakSelf = self;
  [view evaluateJavaScript:@"0"
                   inFrame:nil
            inContentWorld:[WKContentWorld worldWithName:@"kivo-shell"]
         completionHandler:^(id, NSError*) {
           [weakSelf answered];
         }];
}

- (void)answered {
  _askedSince = nil;
  if (!_responsive) {
    _responsive = YES;
    if (_events != nullptr) _events->responsiveness_changed(true);
  }
}

- (WKWebViewConfiguration*)popupConfiguration {
  return _popupConfiguration;
}

// WebKit knows a new window's features when it asks for the view; the window shows once the
// view is in it, from the next turn of the loop.
- (void)showWhenReady:(WindowFeatures)features {
  __weak KivoViewDelegate* weakSelf = self;
  dispatch_async(dispatch_get_main_queue(), ^{
    KivoViewDelegate* strongSelf = weakSelf;
    if (strongSelf != nil && strongSelf->_events != nullptr) {
      strongSelf->_events->ready_to_show(features);
    }
  });
}

// WebKit says only whether there is a match: the find bar shows no count on macOS.
- (void)reportFound:(BOOL)found {
  if (_events != nullptr) _events->found(found ? std::nullopt : std::optional<int>(0));
}

- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message {
  // Calls travel as JSON text; anything else is not a call.
  if (_events == nullptr || ![message.body isKindOfClass:[NSString class]]) return;
  const char* text = [(NSString*)message.body UTF8String];
  if (text != nullptr) _events->page_message(text);
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)action
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  const std::string url = text_of(action.request.URL);
  if (_ownPages) {
    // Script messages carry no origin and reach every frame: a view that may call native code
    // must never hold anybody else's page, in any frame.
    const bool allowed = !_allowed || _allowed(url);
    decisionHandler(allowed ? WKNavigationActionPolicyAllow : WKNavigationActionPolicyCancel);
    return;
  }
  // Our error pages' links are questions for the window, never places to go.
  const std::string error_scheme(kivo::shell::engine::error_page_scheme);
  if (url.starts_with(error_scheme + ":")) {
    decisionHandler(WKNavigationActionPolicyCancel);
    if (_events != nullptr) _events->error_page_link(url);
    return;
  }
  const bool gesture = user_gesture(action);
  bool hand_on = false;
  bool allow = true;
  if (action.targetFrame == nil) {
    // A link or a form that asks for a new window; window.open goes straight to the UI delegate.
    switch (rules::new_window_route({.page_url = text_of(webView.URL),
                                     .target_url = url,
                                     .link = action.navigationType == WKNavigationTypeLinkActivated,
                                     .user_gesture = gesture})) {
      case rules::NewWindowRoute::popup:
        break;
      case rules::NewWindowRoute::browser:
      case rules::NewWindowRoute::other_app:
        hand_on = true;
        allow = false;
        break;
      case rules::NewWindowRoute::ignore:
        allow = false;
        break;
    }
  } else {
    switch (rules::navigation_route(url, gesture)) {
      case rules::NavigationRoute::engine:
        break;
      case rules::NavigationRoute::other_app:
        hand_on = true;
        allow = false;
        break;
      case rules::NavigationRoute::ignore:
        allow = false;
        break;
    }
  }
  // One argument, no shell; the page stays where it is whatever the opener makes of it.
  if (hand_on) kivo::shell::system::start_opener(url);
  decisionHandler(allow ? WKNavigationActionPolicyAllow : WKNavigationActionPolicyCancel);
}

- (void)webView:(WKWebView*)webView didStartProvisionalNavigation:(WKNavigation*)navigation {
  ++_loadsStarted;
  _currentIsErrorPage = _errorPagePending;
  _errorPagePending = NO;
  _currentFailed = NO;
}

- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation {
  if (_events != nullptr) _events->navigated();
}

- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation {
  if (_events != nullptr && !_currentIsErrorPage && !_currentFailed) _events->loaded();
}

- (void)reportFailure:(NSError*)error {
  if (_events == nullptr || _currentIsErrorPage) return;
  _currentFailed = YES;
  LoadFailure failure;
  NSString* failing = error.userInfo[NSURLErrorFailingURLStringErrorKey];
  if (failing == nil)
    failing = ((NSURL*)error.userInfo[NSURLErrorFailingURLErrorKey]).absoluteString;
  failure.url = utf8(failing);
  failure.error = {.domain = utf8(error.domain),
                   .code = static_cast<int>(error.code),
                   .message = utf8(error.localizedDescription)};
  SecTrustRef trust = (__bridge SecTrustRef)error.userInfo[NSURLErrorFailingURLPeerTrustErrorKey];
  if (trust != nullptr) {
    NSURL* address = [NSURL URLWithString:failing];
    failure.certificate = kivo::shell::engine::certificate_of(trust, utf8(address.host));
  }
  _events->load_failed(failure);
}

- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(WKNavigation*)navigation
                       withError:(NSError*)error {
  [self reportFailure:error];
}

- (void)webView:(WKWebView*)webView
    didFailNavigation:(WKNavigation*)navigation
            withError:(NSError*)error {
  [self reportFailure:error];
}

// A certificate that the system does not trust is accepted only when it is, byte for byte, the
// one the user trusted for this host; otherwise the load fails and the window asks the user.
- (void)webView:(WKWebView*)webView
    didReceiveAuthenticationChallenge:(NSURLAuthenticationChallenge*)challenge
                    completionHandler:(void (^)(NSURLSessionAuthChallengeDisposition,
                                                NSURLCredential*))completionHandler {
  NSURLProtectionSpace* space = challenge.protectionSpace;
  if (![space.authenticationMethod isEqualToString:NSURLAuthenticationMethodServerTrust] ||
      space.serverTrust == nullptr) {
    completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nil);
    return;
  }
  SecTrustRef trust = space.serverTrust;
  if (SecTrustEvaluateWithError(trust, nullptr)) {
    completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nil);
    return;
  }
  const auto found = _trusted->find(utf8(space.host));
  CFArrayRef chain = SecTrustCopyCertificateChain(trust);
  bool matches = false;
  if (found != _trusted->end() && chain != nullptr && CFArrayGetCount(chain) > 0) {
    auto leaf = (SecCertificateRef)CFArrayGetValueAtIndex(chain, 0);
    NSData* der = CFBridgingRelease(SecCertificateCopyData(leaf));
    matches = der.length == found->second.size() &&
              memcmp(der.bytes, found->second.data(), der.length) == 0;
  }
  if (chain != nullptr) CFRelease(chain);
  if (matches) {
    completionHandler(NSURLSessionAuthChallengeUseCredential,
                      [NSURLCredential credentialForTrust:trust]);
  } else {
    // Rejected: the navigation fails with the peer's trust in the error, which the window shows.
    completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nil);
  }
}

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
  if (_events != nullptr) _events->page_process_ended();
}

// A page's new window: a view of the application's, made with WebKit's configuration so that it
// is related to this page. Our own pages get none.
- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)action
                    windowFeatures:(WKWindowFeatures*)features {
  if (_ownPages || _events == nullptr) return nil;
  _popupConfiguration = configuration;
  View* popup = _events->open_window();
  _popupConfiguration = nil;
  if (popup == nullptr) return nil;
  WindowFeatures asked;
  if (features.width != nil) asked.width = features.width.intValue;
  if (features.height != nil) asked.height = features.height.intValue;
  auto* view = static_cast<MacView*>(popup);
  view->show_when_ready(asked);
  return (__bridge WKWebView*)view->native_handle();
}

// window.close(), or the page's yes after try_close.
- (void)webViewDidClose:(WKWebView*)webView {
  if (_events != nullptr) _events->page_closed();
}

// The page's beforeunload question, asked natively in our words. Not part of the public
// WKUIDelegate: without it WebKit lets every page go unasked.
- (void)_webView:(WKWebView*)webView
    runBeforeUnloadConfirmPanelWithMessage:(NSString*)message
                          initiatedByFrame:(WKFrameInfo*)frame
                         completionHandler:(void (^)(BOOL))completionHandler {
  KivoLeaveAnswer* answer = [[KivoLeaveAnswer alloc] initWithHandler:completionHandler];
  if (_events == nullptr) return;  // answered "stay" as it goes
  _events->confirm_leave([answer](bool leave) { [answer answer:leave]; });
}

- (void)observeValueForKeyPath:(NSString*)keyPath
                      ofObject:(id)object
                        change:(NSDictionary<NSKeyValueChangeKey, id>*)change
                       context:(void*)context {
  if (_events == nullptr || ![keyPath isEqualToString:@"title"]) return;
  const char* title = [(WKWebView*)object title].UTF8String;
  _events->title_changed(title != nullptr ? title : "");
}
@end

namespace kivo::shell::engine {

NSString* ns_string(std::string_view text) {
  return [[NSString alloc] initWithBytes:text.data()
                                  length:text.size()
                                encoding:NSUTF8StringEncoding];
}

namespace {

// The world in which the shell's own scripts run, apart from the page's.
WKContentWorld* shell_world() { return [WKContentWorld worldWithName:@"kivo-shell"]; }

NSColor* colour(Colour c) {
  return [NSColor colorWithSRGBRed:c.red / 255.0 green:c.green / 255.0 blue:c.blue / 255.0 alpha:1];
}

}  // namespace

MacView::MacView(WKWebViewConfiguration* configuration, const ViewSetup& setup, ViewEvents& events,
                 std::shared_ptr<const TrustedHosts> trusted)
    : events_(events), remote_(!setup.own_pages) {
  delegate_ = [[KivoViewDelegate alloc] initWithEvents:&events
                                                 setup:setup
                                               trusted:std::move(trusted)];
  // A page's new window keeps the configuration WebKit made for it.
  if (setup.opener == nullptr) {
    WKUserContentController* content = [[WKUserContentController alloc] init];
    if (setup.own_pages) {
      WKUserScript* globals = [[WKUserScript alloc]
            initWithSource:ns_string(bridge::shell_globals_script(setup.window_label))
             injectionTime:WKUserScriptInjectionTimeAtDocumentStart
          forMainFrameOnly:YES];
      [content addUserScript:globals];
      [content addScriptMessageHandler:delegate_ name:ns_string(bridge::message_handler_name)];
    }
    configuration.userContentController = content;
  }
  view_ = [[KivoWebView alloc] initWithFrame:NSMakeRect(0, 0, 100, 100)
                               configuration:configuration];
  // Until the page draws, the window's own background (the frame's colour) shows through.
  [view_ setValue:@NO forKey:@"drawsBackground"];
  view_.underPageBackgroundColor = colour(setup.background);
  view_.navigationDelegate = delegate_;
  view_.UIDelegate = delegate_;
  [delegate_ watchResponsiveness:view_];
  if (remote_) {
    view_.shortcutEvents = &events;
    [view_ addObserver:delegate_
            forKeyPath:@"title"
               options:NSKeyValueObservingOptionNew
               context:nil];
  }
  if (!setup.first_url.empty()) load(setup.first_url);
}

MacView::~MacView() {
  [delegate_ forget];
  view_.shortcutEvents = nullptr;
  if (remote_) [view_ removeObserver:delegate_ forKeyPath:@"title"];
  // The content controller holds its handler strongly: break the cycle.
  [view_.configuration.userContentController removeAllScriptMessageHandlers];
  view_.navigationDelegate = nil;
  view_.UIDelegate = nil;
}

WKWebViewConfiguration* MacView::popup_configuration() const {
  return [delegate_ popupConfiguration];
}

void MacView::show_when_ready(const WindowFeatures& features) {
  [delegate_ showWhenReady:features];
}

void MacView::load(const std::string& url) {
  NSURL* address = [NSURL URLWithString:ns_string(url)];
  if (address != nil) [view_ loadRequest:[NSURLRequest requestWithURL:address]];
}

void MacView::run_script(const std::string& script, std::function<void(bool ran)> done) {
  if (!done) {
    [view_ evaluateJavaScript:ns_string(script)
                      inFrame:nil
               inContentWorld:shell_world()
            completionHandler:nil];
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  auto callback = std::make_shared<std::function<void(bool)>>(std::move(done));
  [view_ evaluateJavaScript:ns_string(script)
                    inFrame:nil
             inContentWorld:shell_world()
          completionHandler:^(id, NSError* error) {
            if (!alive.expired()) (*callback)(error == nil);
          }];
}

void MacView::run_page_script(const std::string& script) {
  [view_ evaluateJavaScript:ns_string(script) completionHandler:nil];
}

void MacView::reload() { [view_ reload]; }

void MacView::show_error_page(const std::string& html, const std::string& failed_url) {
  [delegate_ errorPagePending];
  [view_ loadHTMLString:ns_string(html) baseURL:[NSURL URLWithString:ns_string(failed_url)]];
}

std::uint64_t MacView::loads_started() const { return delegate_.loadsStarted; }

bool MacView::responsive() const { return delegate_.responsive; }

void MacView::end_page_process() {
  // WKWebView offers no public way to end its page's process; the one it has for itself is used
  // when present, and otherwise the next load waits for the page as it must.
  SEL kill = NSSelectorFromString(@"_killWebContentProcess");
  if ([view_ respondsToSelector:kill]) {
    ((void (*)(id, SEL))[view_ methodForSelector:kill])(view_, kill);
  }
}

std::string MacView::url() const {
  NSURL* url = view_.URL;
  return url != nil ? std::string(url.absoluteString.UTF8String) : std::string();
}

void MacView::focus() { [view_.window makeFirstResponder:view_]; }

void MacView::edit(EditCommand command) {
  // Cut, copy, paste and select all are the view's own responder actions; undo and redo go
  // through its undo manager.
  switch (command) {
    case EditCommand::undo:
      [view_.undoManager undo];
      return;
    case EditCommand::redo:
      [view_.undoManager redo];
      return;
    case EditCommand::cut:
      [NSApp sendAction:@selector(cut:) to:view_ from:nil];
      return;
    case EditCommand::copy:
      [NSApp sendAction:@selector(copy:) to:view_ from:nil];
      return;
    case EditCommand::paste:
      [NSApp sendAction:@selector(paste:) to:view_ from:nil];
      return;
    case EditCommand::select_all:
      [NSApp sendAction:@selector(selectAll:) to:view_ from:nil];
      return;
  }
}

void MacView::go_back() { [view_ goBack]; }

void MacView::go_forward() { [view_ goForward]; }

// pageZoom scales the page's layout as the engine's zoom level does on Linux (macOS 11).
double MacView::zoom() const { return view_.pageZoom; }

void MacView::set_zoom(double level) { view_.pageZoom = level; }

void MacView::find(const std::string& text, FindStep step) {
  WKFindConfiguration* configuration = [[WKFindConfiguration alloc] init];
  configuration.backwards = step == FindStep::previous;
  configuration.caseSensitive = NO;
  configuration.wraps = YES;
  __weak KivoViewDelegate* delegate = delegate_;
  [view_ findString:ns_string(text)
      withConfiguration:configuration
      completionHandler:^(WKFindResult* result) {
        [delegate reportFound:result.matchFound];
      }];
}

// The match found last stays selected, as after the system's own find; WebKit has no public call
// to clear it, and a script would be the page's to see.
void MacView::end_find() {}

void MacView::try_close() {
  if (![view_ respondsToSelector:@selector(_tryClose)]) {
    // Nothing to ask the page with: it goes as it did before.
    events_.page_closed();
    return;
  }
  // YES: the page has nothing to say (no beforeunload, or its process is gone) and may go now;
  // otherwise webViewDidClose: brings its yes.
  if ([view_ _tryClose]) events_.page_closed();
}

}  // namespace kivo::shell::engine
