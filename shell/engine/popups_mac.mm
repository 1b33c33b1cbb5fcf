// A remote page's new windows (window.open, links to a new window on its own site), its
// window.close(), its title, and the link context menu's "open in a new window". Built with ARC.
#import <WebKit/WebKit.h>

#include <string>

#include "shell/engine/delegate_mac.h"
#include "shell/engine/text_mac.h"
#include "shell/rules/link_routes.h"
#include "shell/system/opener.h"

using kivo::shell::engine::MacView;
using kivo::shell::engine::text_of;
using kivo::shell::engine::utf8;
using kivo::shell::engine::View;
using kivo::shell::engine::WindowFeatures;
namespace rules = kivo::shell::rules;

// Stands between the context menu's "open link in new window" and WebKit's own action: the new
// window that follows is a link's, chosen by the user, and goes where the link rules say.
@interface KivoMenuLink : NSObject
- (instancetype)initWithView:(KivoWebView*)view target:(id)target action:(SEL)action;
- (void)open:(id)sender;
@end

@implementation KivoMenuLink {
  __weak KivoWebView* _view;
  __weak id _target;
  SEL _action;
}

- (instancetype)initWithView:(KivoWebView*)view target:(id)target action:(SEL)action {
  if ((self = [super init])) {
    _view = view;
    _target = target;
    _action = action;
  }
  return self;
}

- (void)open:(id)sender {
  KivoWebView* view = _view;
  if (view.owner != nullptr) view.owner->set_menu_link_pending(true);
  [NSApp sendAction:_action to:_target from:sender];
}
@end

@interface KivoWebView (LinkMenu)
@end

@implementation KivoWebView (LinkMenu)

// WebKit's item opens a link in a window of the application, where a link to another site, or to
// another application, belongs to the browser or that application: the item keeps its place and
// its words, and the new window is routed when WebKit asks for it.
- (void)willOpenMenu:(NSMenu*)menu withEvent:(NSEvent*)event {
  [super willOpenMenu:menu withEvent:event];
  MacView* view = self.owner;
  if (view == nullptr || view->own_pages()) return;
  for (NSMenuItem* item in menu.itemArray) {
    if (![item.identifier isEqualToString:WKMenuItemIdentifierOpenLinkInNewWindow]) continue;
    KivoMenuLink* relay = [[KivoMenuLink alloc] initWithView:self
                                                      target:item.target
                                                      action:item.action];
    // A menu item holds its target weakly: the view keeps the relay until the next menu.
    view->keep_menu_relay(relay);
    item.target = relay;
    item.action = @selector(open:);
  }
}

@end

namespace {

// A link from the context menu: a popup of ours when the rules say so; otherwise handed on, or
// nothing. True when WebKit may go on with the new window.
bool route_menu_link(MacView& view, const std::string& url) {
  const auto route = rules::new_window_route(
      {.page_url = view.url(), .target_url = url, .link = true, .user_gesture = true});
  switch (route) {
    case rules::NewWindowRoute::popup:
      return true;
    case rules::NewWindowRoute::browser:
    case rules::NewWindowRoute::other_app:
      kivo::shell::system::start_opener(url);
      return false;
    case rules::NewWindowRoute::ignore:
      return false;
  }
  return false;
}

}  // namespace

namespace kivo::shell::engine {

void watch_title(MacView& view, KivoViewDelegate* delegate) {
  [view.webkit() addObserver:delegate
                  forKeyPath:@"title"
                     options:NSKeyValueObservingOptionNew
                     context:nullptr];
}

void stop_watching_title(MacView& view, KivoViewDelegate* delegate) {
  [view.webkit() removeObserver:delegate forKeyPath:@"title"];
}

}  // namespace kivo::shell::engine

@interface KivoViewDelegate (Popups)
@end

@implementation KivoViewDelegate (Popups)

// A page's new window: a view of the application's, made with WebKit's configuration so that it
// is related to this page. Our own pages get none.
- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)action
                    windowFeatures:(WKWindowFeatures*)features {
  MacView* view = self.view;
  if (view == nullptr || view->own_pages()) return nil;
  if (view->take_menu_link_pending() && !route_menu_link(*view, text_of(action.request.URL))) {
    return nil;
  }
  view->set_popup_configuration(configuration);
  View* popup = view->events().open_window();
  view->set_popup_configuration(nil);
  if (popup == nullptr) return nil;
  WindowFeatures asked;
  if (features.width != nil) asked.width = features.width.intValue;
  if (features.height != nil) asked.height = features.height.intValue;
  auto* made = static_cast<MacView*>(popup);
  made->show_when_ready(asked);
  return made->webkit();
}

// window.close(), or the page's yes after try_close.
- (void)webViewDidClose:(WKWebView*)webView {
  if (MacView* view = self.view) view->events().page_closed();
}

- (void)observeValueForKeyPath:(NSString*)keyPath
                      ofObject:(id)object
                        change:(NSDictionary<NSKeyValueChangeKey, id>*)change
                       context:(void*)context {
  MacView* view = self.view;
  if (view == nullptr || ![keyPath isEqualToString:@"title"]) return;
  view->events().title_changed(utf8(view->webkit().title));
}

@end
