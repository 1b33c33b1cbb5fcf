// What a page asks of its window beyond its dialogs: camera and microphone, files to upload,
// printing and notifications. WKWebView has no public call for a page's window.print() nor for
// web notifications: a script in the page's world stands in for both and asks through a message
// handler of its own, whose messages carry the origin WebKit vouches for. The location is not
// among what WKWebView lets us decide: a page's request is refused by WebKit. Built with ARC.
#import <WebKit/WebKit.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/bridge/script_json.h"
#include "shell/engine/answer_once.h"
#include "shell/engine/delegate_mac.h"
#include "shell/engine/text_mac.h"

using kivo::shell::engine::answer_once;
using kivo::shell::engine::MacView;
using kivo::shell::engine::ns_string;
using kivo::shell::engine::PageEvents;
using kivo::shell::engine::utf8;
using kivo::shell::store::SitePermission;

namespace {

// The handler that the page-world scripts post to; remote pages only.
NSString* const page_handler = @"kivoPage";

// window.print() asks the window, which asks the user before the print dialog.
constexpr std::string_view print_script = R"(
Object.defineProperty(window, "print", {
  value: function print() { window.webkit.messageHandlers.kivoPage.postMessage({kind: "print"}); },
  writable: true, configurable: true });
)";

// Notification as pages know it, for what our windows offer: a title and a body, the permission
// remembered for the page's origin, requestPermission() and the click. `known` is filled in when
// the view is made; an answer given since reaches this page through requestPermission().
constexpr std::string_view notification_script = R"(
(() => {
  const post = (message) => window.webkit.messageHandlers.kivoPage.postMessage(message);
  const here = location.origin;
  let permission = known.allowed.includes(here) ? "granted"
                 : known.denied.includes(here) ? "denied" : "default";
  const shown = new Map();
  let last = 0;
  class Notification extends EventTarget {
    constructor(title, options = {}) {
      super();
      this.title = String(title);
      this.body = options.body === undefined ? "" : String(options.body);
      this.onclick = null;
      this.onerror = null;
      if (permission !== "granted") {
        queueMicrotask(() => this.dispatch("error"));
        return;
      }
      const id = ++last;
      shown.set(id, this);
      post({kind: "show", id, title: this.title, body: this.body});
    }
    dispatch(type) {
      const event = new Event(type);
      if (typeof this["on" + type] === "function") this["on" + type](event);
      this.dispatchEvent(event);
    }
    close() {}
    static get permission() { return permission; }
    static requestPermission(callback) {
      const answer = permission !== "default" ? Promise.resolve(permission)
          : post({kind: "ask"}).then((allowed) => (permission = allowed ? "granted" : "denied"));
      if (typeof callback === "function") answer.then(callback);
      return answer;
    }
  }
  Object.defineProperty(window, "Notification", {value: Notification, writable: true,
                                                 configurable: true});
  Object.defineProperty(window, "__kivoNotificationClicked", {value: (id) => {
    const notification = shown.get(id);
    if (notification) notification.dispatch("click");
  }});
})();
)";

std::string origin_text(WKSecurityOrigin* origin) {
  std::string text = utf8(origin.protocol) + "://" + utf8(origin.host);
  if (origin.port != 0) text += ":" + std::to_string(origin.port);
  return text;
}

WKUserScript* page_script(const std::string& source) {
  return [[WKUserScript alloc] initWithSource:ns_string(source)
                                injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                             forMainFrameOnly:NO];
}

bool has(const std::vector<std::string>& origins, const std::string& origin) {
  return std::ranges::find(origins, origin) != origins.end();
}

}  // namespace

namespace kivo::shell::engine {

void install_page_requests(MacView& view, WKUserContentController* content) {
  [content addUserScript:page_script(std::string(print_script))];
  const auto known = view.parts().notification_origins ? view.parts().notification_origins()
                                                       : NotificationOrigins{};
  const std::string lists =
      bridge::script_json(Json{{"allowed", known.allowed}, {"denied", known.denied}});
  [content addUserScript:page_script("(() => { const known = " + lists + ";" +
                                     std::string(notification_script) + "})();")];
  [content addScriptMessageHandlerWithReply:view.delegate()
                               contentWorld:WKContentWorld.pageWorld
                                       name:page_handler];
}

}  // namespace kivo::shell::engine

@implementation KivoViewDelegate (PageRequests)

// MARK: printing and notifications

- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id reply, NSString* error))replyHandler {
  MacView* view = self.view;
  PageEvents* events = view != nullptr ? view->remote_page_events() : nullptr;
  NSDictionary* body = [message.body isKindOfClass:[NSDictionary class]] ? message.body : nil;
  NSString* kind = [body[@"kind"] isKindOfClass:[NSString class]] ? body[@"kind"] : nil;
  if (events == nullptr || kind == nil) {
    replyHandler(nil, nil);
    return;
  }
  const std::string origin = origin_text(message.frameInfo.securityOrigin);
  if ([kind isEqualToString:@"print"]) {
    // print() returns at once: the page does not wait for the dialog.
    replyHandler(nil, nil);
    [self print:view events:events];
  } else if ([kind isEqualToString:@"ask"]) {
    events->permission_requested(
        {.origin = origin, .kinds = {SitePermission::notifications}},
        answer_once<bool>([replyHandler](bool allowed) { replyHandler(@(allowed), nil); }, false));
  } else if ([kind isEqualToString:@"show"]) {
    replyHandler(nil, nil);
    [self notify:view events:events origin:origin body:body];
  } else {
    replyHandler(nil, nil);
  }
}

- (void)print:(MacView*)view events:(PageEvents*)events {
  __weak KivoWebView* weakView = view->webkit();
  events->print_requested([weakView] {
    KivoWebView* webView = weakView;
    if (webView == nil) return;
    NSPrintOperation* operation =
        [webView printOperationWithPrintInfo:[NSPrintInfo sharedPrintInfo]];
    // Without a frame of its own the operation's view prints blank pages.
    operation.view.frame = webView.bounds;
    operation.showsPrintPanel = YES;
    operation.showsProgressPanel = YES;
    [operation runOperation];
  });
}

// Only an origin that the user allowed shows notifications: the script's own check is the
// page's to change.
- (void)notify:(MacView*)view
        events:(PageEvents*)events
        origin:(const std::string&)origin
          body:(NSDictionary*)body {
  const auto& known = view->parts().notification_origins;
  if (!known || !has(known().allowed, origin)) return;
  NSNumber* identifier = [body[@"id"] isKindOfClass:[NSNumber class]] ? body[@"id"] : nil;
  NSString* title = [body[@"title"] isKindOfClass:[NSString class]] ? body[@"title"] : nil;
  NSString* text = [body[@"body"] isKindOfClass:[NSString class]] ? body[@"body"] : nil;
  if (identifier == nil) return;
  const std::string clicked =
      "window.__kivoNotificationClicked(" + std::to_string(identifier.longLongValue) + ");";
  std::weak_ptr<bool> alive = view->alive();
  events->notification({.title = utf8(title), .body = utf8(text)}, [view, alive, clicked] {
    if (!alive.expired()) view->run_page_script(clicked);
  });
}

// MARK: camera and microphone

- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision))decisionHandler {
  MacView* view = self.view;
  PageEvents* events = view != nullptr ? view->remote_page_events() : nullptr;
  if (events == nullptr) {
    decisionHandler(WKPermissionDecisionDeny);
    return;
  }
  std::vector<SitePermission> kinds;
  if (type == WKMediaCaptureTypeCamera || type == WKMediaCaptureTypeCameraAndMicrophone) {
    kinds.push_back(SitePermission::camera);
  }
  if (type == WKMediaCaptureTypeMicrophone || type == WKMediaCaptureTypeCameraAndMicrophone) {
    kinds.push_back(SitePermission::microphone);
  }
  events->permission_requested(
      {.origin = origin_text(origin), .kinds = std::move(kinds)},
      answer_once<bool>(
          [decisionHandler](bool allowed) {
            decisionHandler(allowed ? WKPermissionDecisionGrant : WKPermissionDecisionDeny);
          },
          false));
}

// MARK: files to upload

// <input type=file>: the system's open panel, on the view's window, for files or folders, one or
// more, as the input asks.
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* URLs))completionHandler {
  NSWindow* window = webView.window;
  if (self.view == nullptr || window == nil) {
    completionHandler(nil);
    return;
  }
  NSOpenPanel* panel = [NSOpenPanel openPanel];
  panel.canChooseFiles = YES;
  panel.canChooseDirectories = parameters.allowsDirectories;
  panel.allowsMultipleSelection = parameters.allowsMultipleSelection;
  panel.resolvesAliases = YES;
  [panel beginSheetModalForWindow:window
                completionHandler:^(NSModalResponse result) {
                  completionHandler(result == NSModalResponseOK ? panel.URLs : nil);
                }];
}

@end
