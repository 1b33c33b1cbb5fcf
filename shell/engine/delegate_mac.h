// The one delegate of a view's WKWebView, for WebKit's navigation, UI and script-message calls.
// As on the GTK side every signal has one handler in one file, here each concern adds its calls
// to the delegate in a category of its own file:
//   view_mac.mm            (Loads) a load's start, commit and end
//   navigation_mac.mm      (Navigation) where each navigation, new window and response goes, and
//                          the start of a download
//   script_dialogs_mac.mm  (ScriptDialogs) alert, confirm, prompt, the question before leaving
//   failures_mac.mm        (Failures) failed loads, server challenges, the page's process
//   popups_mac.mm          (Popups) new windows, window.close(), the title
//   page_requests_mac.mm   (PageRequests) camera and microphone, file uploads, printing,
//                          notifications
//   bridge_mac.mm          (Bridge) the messages of our own pages
// Every handler starts from `self.view`, the one thing each needs, and gives the cautious answer
// when it is null.
#pragma once

#import <WebKit/WebKit.h>

#include "shell/engine/view_mac.h"

@interface KivoViewDelegate : NSObject <WKNavigationDelegate, WKUIDelegate>
- (instancetype)initWithView:(kivo::shell::engine::MacView*)view;
// The view it serves; null once that view has gone (AppKit may still call for a moment).
@property(nonatomic, readonly) kivo::shell::engine::MacView* view;
- (void)forget;
@end

@interface KivoViewDelegate (Bridge) <WKScriptMessageHandler>
// Our own pages' calls.
- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message;
@end

@interface KivoViewDelegate (PageRequests) <WKScriptMessageHandlerWithReply>
// The requests of the page-world stand-ins for window.print() and web notifications.
- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id reply, NSString* error))replyHandler;
@end
