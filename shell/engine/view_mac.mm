// A WKWebView and its delegates. Built with ARC.
#import <WebKit/WebKit.h>

#include "shell/engine/page_requests_mac.h"
#include "shell/engine/view_mac.h"
#include "shell/page_call.h"

using kivo::shell::engine::ViewEvents;
using kivo::shell::engine::ViewSetup;

// Receives the bridge's messages and decides navigations for one view.
@interface KivoViewDelegate : NSObject <WKScriptMessageHandler, WKNavigationDelegate, WKUIDelegate>
- (instancetype)initWithEvents:(ViewEvents*)events setup:(const ViewSetup&)setup;
@end

@implementation KivoViewDelegate {
  ViewEvents* _events;
  std::function<bool(std::string_view)> _allowed;
  KivoPageRequests* _requests;
}

- (instancetype)initWithEvents:(ViewEvents*)events setup:(const ViewSetup&)setup {
  if ((self = [super init])) {
    _events = events;
    _allowed = setup.own_pages ? setup.allowed : nullptr;
    _requests = [[KivoPageRequests alloc] initWithSetup:setup];
  }
  return self;
}

// The view outlives its C++ owner for a moment while AppKit tears it down.
- (void)forget {
  _events = nullptr;
  [_requests forget];
}

// What the page asks for (dialogs, permissions, downloads) is answered by _requests.
- (BOOL)respondsToSelector:(SEL)selector {
  return [super respondsToSelector:selector] || [_requests respondsToSelector:selector];
}

- (id)forwardingTargetForSelector:(SEL)selector {
  return [_requests respondsToSelector:selector] ? _requests
                                                 : [super forwardingTargetForSelector:selector];
}

- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message {
  // Calls travel as JSON text; anything else is not a call.
  if (_events == nullptr || ![message.body isKindOfClass:[NSString class]]) return;
  const char* text = [(NSString*)message.body UTF8String];
  if (text != nullptr) _events->page_message(text);
}

// Script messages carry no origin and reach every frame: a view that may call native code must
// never hold anybody else's page, in any frame.
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)action
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  const char* url = action.request.URL.absoluteString.UTF8String;
  const bool allowed = !_allowed || (url != nullptr && _allowed(url));
  decisionHandler(allowed ? WKNavigationActionPolicyAllow : WKNavigationActionPolicyCancel);
}

- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation {
  if (_events != nullptr) _events->navigated();
}

// No new windows: a page that asks for one gets none.
- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)action
                    windowFeatures:(WKWindowFeatures*)features {
  return nil;
}
@end

namespace kivo::shell::engine {

namespace {

NSString* ns_string(std::string_view text) {
  return [[NSString alloc] initWithBytes:text.data()
                                  length:text.size()
                                encoding:NSUTF8StringEncoding];
}

// The world in which the shell's own scripts run, apart from the page's.
WKContentWorld* shell_world() { return [WKContentWorld worldWithName:@"kivo-shell"]; }

}  // namespace

MacView::MacView(WKWebViewConfiguration* configuration, const ViewSetup& setup, ViewEvents& events)
    : events_(events) {
  delegate_ = [[KivoViewDelegate alloc] initWithEvents:&events setup:setup];
  WKUserContentController* content = [[WKUserContentController alloc] init];
  if (setup.own_pages) {
    WKUserScript* globals = [[WKUserScript alloc]
          initWithSource:ns_string(native::shell_globals_script(setup.window_label))
           injectionTime:WKUserScriptInjectionTimeAtDocumentStart
        forMainFrameOnly:YES];
    [content addUserScript:globals];
    [content addScriptMessageHandler:delegate_ name:ns_string(native::message_handler_name)];
  }
  configuration.userContentController = content;
  view_ = [[WKWebView alloc] initWithFrame:NSMakeRect(0, 0, 100, 100) configuration:configuration];
  view_.navigationDelegate = delegate_;
  view_.UIDelegate = delegate_;
  if (!setup.first_url.empty()) load(setup.first_url);
}

MacView::~MacView() {
  [delegate_ forget];
  // The content controller holds its handler strongly: break the cycle.
  [view_.configuration.userContentController removeAllScriptMessageHandlers];
  view_.navigationDelegate = nil;
  view_.UIDelegate = nil;
}

void MacView::load(const std::string& url) {
  NSURL* address = [NSURL URLWithString:ns_string(url)];
  if (address != nil) [view_ loadRequest:[NSURLRequest requestWithURL:address]];
}

void MacView::run_script(const std::string& script) {
  [view_ evaluateJavaScript:ns_string(script)
                    inFrame:nil
             inContentWorld:shell_world()
          completionHandler:nil];
}

void MacView::run_page_script(const std::string& script) {
  [view_ evaluateJavaScript:ns_string(script) completionHandler:nil];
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

}  // namespace kivo::shell::engine
