// The page-call bridge of our own pages: window.__KIVO_SHELL__ = {label} in the top frame at
// document start, and the message handler window.webkit.messageHandlers.kivo, whose messages go
// to the window. Built with ARC.
#import <WebKit/WebKit.h>

#include <string>

#include "shell/bridge/page_call.h"
#include "shell/engine/delegate_mac.h"
#include "shell/engine/text_mac.h"

using kivo::shell::engine::MacView;
using kivo::shell::engine::ns_string;
using kivo::shell::engine::utf8;
namespace bridge = kivo::shell::bridge;

namespace kivo::shell::engine {

void install_bridge(MacView& view, WKUserContentController* content, std::string_view label) {
  WKUserScript* globals =
      [[WKUserScript alloc] initWithSource:ns_string(bridge::shell_globals_script(label))
                             injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                          forMainFrameOnly:YES];
  [content addUserScript:globals];
  [content addScriptMessageHandler:view.delegate() name:ns_string(bridge::message_handler_name)];
}

}  // namespace kivo::shell::engine

@implementation KivoViewDelegate (Bridge)

- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message {
  MacView* view = self.view;
  if (view == nullptr) return;
  // Only our own pages have the bridge; calls travel as JSON text, anything else is not a call.
  if (!view->own_pages() || ![message.body isKindOfClass:[NSString class]]) return;
  std::string call = utf8((NSString*)message.body);
  if (!call.empty()) view->events().page_message(std::move(call));
}

@end
