// The page's own dialogs: alert, confirm and prompt go to the window's page events, and the
// question a page asks before it goes (beforeunload) to the window. The one handler of each of
// WebKit's panel calls. Built with ARC.
#import <WebKit/WebKit.h>

#include "shell/engine/answer_once.h"
#include "shell/engine/delegate_mac.h"
#include "shell/engine/text_mac.h"

using kivo::shell::engine::answer_once;
using kivo::shell::engine::MacView;
using kivo::shell::engine::ns_string;
using kivo::shell::engine::PageEvents;
using kivo::shell::engine::ScriptDialog;
using kivo::shell::engine::ScriptDialogAnswer;
using kivo::shell::engine::utf8;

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

// Shows the dialog through the page events; `reply` gets the user's answer, or the cautious one
// when the window drops it. Without page events the dialog is dismissed at once.
void show_page_dialog(MacView* view, ScriptDialog dialog,
                      std::function<void(ScriptDialogAnswer)> reply) {
  PageEvents* events = view != nullptr ? view->page_events() : nullptr;
  if (events == nullptr) {
    reply({});
    return;
  }
  // The page's process waits for the answer: the heartbeat must not take it for stuck.
  view->dialog_opened();
  std::weak_ptr<bool> alive = view->alive();
  events->script_dialog(std::move(dialog),
                        answer_once<ScriptDialogAnswer>(
                            [view, alive, reply = std::move(reply)](ScriptDialogAnswer answer) {
                              if (!alive.expired()) view->dialog_closed();
                              reply(std::move(answer));
                            },
                            {}));
}

}  // namespace

@interface KivoViewDelegate (ScriptDialogs)
@end

@implementation KivoViewDelegate (ScriptDialogs)

- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler {
  show_page_dialog(self.view, {.kind = ScriptDialog::Kind::alert, .message = utf8(message)},
                   [completionHandler](ScriptDialogAnswer) { completionHandler(); });
}

- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL))completionHandler {
  show_page_dialog(self.view, {.kind = ScriptDialog::Kind::confirm, .message = utf8(message)},
                   [completionHandler](ScriptDialogAnswer answer) {
                     completionHandler(answer.confirmed ? YES : NO);
                   });
}

- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString*))completionHandler {
  show_page_dialog(
      self.view,
      {.kind = ScriptDialog::Kind::prompt,
       .message = utf8(prompt),
       .default_text = utf8(defaultText)},
      [completionHandler](ScriptDialogAnswer answer) {
        // null for the page when the user gave no text.
        completionHandler(answer.confirmed && answer.text ? ns_string(*answer.text) : nil);
      });
}

// The page's beforeunload question, asked natively in our words. WebKit's own delegate call, not
// part of the public WKUIDelegate: without it WebKit lets every page go unasked.
- (void)_webView:(WKWebView*)webView
    runBeforeUnloadConfirmPanelWithMessage:(NSString*)message
                          initiatedByFrame:(WKFrameInfo*)frame
                         completionHandler:(void (^)(BOOL))completionHandler {
  KivoLeaveAnswer* answer = [[KivoLeaveAnswer alloc] initWithHandler:completionHandler];
  MacView* view = self.view;
  if (view == nullptr) return;  // answered "stay" as it goes
  view->events().confirm_leave([answer](bool leave) { [answer answer:leave]; });
}

@end
