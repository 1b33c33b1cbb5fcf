// One WKWebView: load, our scripts in an isolated world, edit commands, focus, zoom, error pages
// and background; the delegate's own object and the loads it follows. Built with ARC.
#import <WebKit/WebKit.h>

#include <utility>

#include "shell/engine/delegate_mac.h"
#include "shell/engine/text_mac.h"
#include "shell/engine/view_mac.h"

using kivo::shell::engine::MacView;

@implementation KivoViewDelegate {
  MacView* _view;
}

- (instancetype)initWithView:(MacView*)view {
  if ((self = [super init])) _view = view;
  return self;
}

- (MacView*)view {
  return _view;
}

- (void)forget {
  _view = nullptr;
}

// MARK: loads

- (void)webView:(WKWebView*)webView didStartProvisionalNavigation:(WKNavigation*)navigation {
  if (MacView* view = self.view) view->load_started();
}

- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation {
  if (MacView* view = self.view) view->load_committed();
}

- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation {
  if (MacView* view = self.view) view->load_finished();
}
@end

namespace kivo::shell::engine {

namespace {

NSColor* colour(Colour c) {
  return [NSColor colorWithSRGBRed:c.red / 255.0 green:c.green / 255.0 blue:c.blue / 255.0 alpha:1];
}

}  // namespace

WKContentWorld* shell_world() { return [WKContentWorld worldWithName:@"kivo-shell"]; }

MacView::MacView(WKWebViewConfiguration* configuration, const ViewSetup& setup, ViewEvents& events,
                 MacEngineParts parts)
    : events_(events),
      page_events_(setup.page_events),
      own_pages_(setup.own_pages),
      allowed_(setup.own_pages ? setup.allowed : nullptr),
      parts_(std::move(parts)) {
  delegate_ = [[KivoViewDelegate alloc] initWithView:this];
  // Every view has scripts and handlers of its own, a page's new window too: the configuration
  // WebKit made for it is a copy of its opener's, content controller and all.
  WKUserContentController* content = [[WKUserContentController alloc] init];
  // Script messages carry no origin and reach every frame: only a view that can never hold
  // anybody else's page (navigation_mac.mm locks it to ours) gets the bridge.
  if (own_pages_) {
    install_bridge(*this, content, setup.window_label);
  } else {
    install_page_requests(*this, content);
  }
  configuration.userContentController = content;
  view_ = [[KivoWebView alloc] initWithFrame:NSMakeRect(0, 0, 100, 100)
                               configuration:configuration];
  view_.owner = this;
  // Until the page draws, the window's own background (the frame's colour) shows through; the
  // key is WebKit's own, with no public form.
  [view_ setValue:[NSNumber numberWithBool:NO] forKey:@"drawsBackground"];
  view_.underPageBackgroundColor = colour(setup.background);
  view_.navigationDelegate = delegate_;
  view_.UIDelegate = delegate_;
  heartbeat_ = watch_responsiveness(*this);
  if (!own_pages_) watch_title(*this, delegate_);
  if (!setup.first_url.empty()) load(setup.first_url);
}

MacView::~MacView() {
  // From here on WebKit's late calls, and the downloads, find no view: what they ask is refused.
  [delegate_ forget];
  view_.owner = nullptr;
  stop_watching(heartbeat_);
  if (!own_pages_) stop_watching_title(*this, delegate_);
  // The content controller holds its handlers strongly: break the cycle.
  [view_.configuration.userContentController removeAllScriptMessageHandlers];
  view_.navigationDelegate = nil;
  view_.UIDelegate = nil;
}

MacView* MacView::of(WKWebView* view) {
  return [view isKindOfClass:[KivoWebView class]] ? static_cast<KivoWebView*>(view).owner : nullptr;
}

void MacView::load_started() {
  ++loads_started_;
  current_is_error_page_ = std::exchange(error_page_pending_, false);
  current_failed_ = false;
  if (!current_is_error_page_) {
    started_url_ = url();
    events_.load_progressed(LoadStage::started);
  }
}

void MacView::load_responded() {
  if (!current_is_error_page_) events_.load_progressed(LoadStage::responded);
}

void MacView::load_committed() {
  events_.navigated();
  if (!current_is_error_page_) events_.load_progressed(LoadStage::committed);
}

void MacView::load_finished() {
  if (!current_is_error_page_ && !current_failed_) events_.loaded();
}

void MacView::set_responsive(bool responsive) {
  if (responsive == responsive_) return;
  responsive_ = responsive;
  events_.responsiveness_changed(responsive);
}

// WebKit knows a new window's features when it asks for the view; the window shows once the
// view is in it, from the next turn of the loop.
void MacView::show_when_ready(const WindowFeatures& features) {
  std::weak_ptr<bool> alive = alive_;
  dispatch_async(dispatch_get_main_queue(), ^{
    if (!alive.expired()) events_.ready_to_show(features);
  });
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
  error_page_pending_ = true;
  [view_ loadHTMLString:ns_string(html) baseURL:[NSURL URLWithString:ns_string(failed_url)]];
}

void MacView::end_page_process() {
  // WKWebView offers no public way to end its page's process; the one it has for itself is used
  // when present, and otherwise the next load waits for the page as it must.
  SEL kill = NSSelectorFromString(@"_killWebContentProcess");
  if ([view_ respondsToSelector:kill]) {
    ((void (*)(id, SEL))[view_ methodForSelector:kill])(view_, kill);
  }
}

std::string MacView::url() const { return text_of(view_.URL); }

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

// pageZoom scales the page's layout as the engine's zoom level does on Linux.
double MacView::zoom() const { return view_.pageZoom; }

void MacView::set_zoom(double level) { view_.pageZoom = level; }

}  // namespace kivo::shell::engine

// WebKit's own way to ask a page whether it may go, with no public form: checked before use.
@interface WKWebView (KivoTryClose)
- (BOOL)_tryClose;
@end

namespace kivo::shell::engine {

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
