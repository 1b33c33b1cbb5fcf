// Failed loads, the server's challenges (an untrusted certificate), and the page's process: its
// end, and whether it still answers, as the window hears of them. Built with ARC.
#import <WebKit/WebKit.h>

#include <memory>
#include <string>

#include "shell/engine/delegate_mac.h"
#include "shell/engine/text_mac.h"

using kivo::shell::engine::LoadFailure;
using kivo::shell::engine::MacView;
using kivo::shell::engine::utf8;
namespace engine = kivo::shell::engine;

namespace {

// How often the page is asked whether it still answers, and how long it may take. WKWebView has
// no public notion of a page that stopped answering: a script of our own world tells.
constexpr NSTimeInterval heartbeat_every = 1.5;
constexpr NSTimeInterval heartbeat_late = 3.0;

LoadFailure failure_of(NSError* error) {
  LoadFailure failure;
  NSString* failing = error.userInfo[NSURLErrorFailingURLStringErrorKey];
  if (![failing isKindOfClass:[NSString class]]) {
    NSURL* address = error.userInfo[NSURLErrorFailingURLErrorKey];
    failing = [address isKindOfClass:[NSURL class]] ? address.absoluteString : nil;
  }
  failure.url = utf8(failing);
  failure.error = {.domain = utf8(error.domain),
                   .code = static_cast<int>(error.code),
                   .message = utf8(error.localizedDescription)};
  SecTrustRef trust = (__bridge SecTrustRef)error.userInfo[NSURLErrorFailingURLPeerTrustErrorKey];
  if (trust != nullptr) {
    NSURL* address = failing != nil ? [NSURL URLWithString:failing] : nil;
    failure.certificate = engine::certificate_of(trust, utf8(address.host));
  }
  return failure;
}

}  // namespace

// Asks the page, from our own world, whether it still answers; a page that takes too long is
// stuck until it answers again.
@interface KivoHeartbeat : NSObject
- (instancetype)initWithView:(MacView*)view;
- (void)stop;
@end

@implementation KivoHeartbeat {
  MacView* _view;
  std::weak_ptr<bool> _alive;
  NSTimer* _timer;
  NSDate* _askedSince;  // nil: no question open
}

- (instancetype)initWithView:(MacView*)view {
  if ((self = [super init])) {
    _view = view;
    _alive = view->alive();
    __weak KivoHeartbeat* weakSelf = self;
    _timer = [NSTimer scheduledTimerWithTimeInterval:heartbeat_every
                                             repeats:YES
                                               block:^(NSTimer*) {
                                                 [weakSelf beat];
                                               }];
  }
  return self;
}

- (void)stop {
  [_timer invalidate];
  _timer = nil;
  _view = nullptr;
}

- (void)beat {
  if (_view == nullptr || _alive.expired()) return;
  // A page waiting for the user to answer its dialog is not stuck.
  if (_view->waiting_for_user()) {
    _askedSince = nil;
    return;
  }
  if (_askedSince != nil) {
    // Still waiting for the last answer: late enough, and the page counts as stuck.
    if (-[_askedSince timeIntervalSinceNow] > heartbeat_late) _view->set_responsive(false);
    return;
  }
  _askedSince = [NSDate date];
  __weak KivoHeartbeat* weakSelf = self;
  [_view->webkit() evaluateJavaScript:@"0"
                              inFrame:nil
                       inContentWorld:engine::shell_world()
                    completionHandler:^(id, NSError*) {
                      [weakSelf answered];
                    }];
}

- (void)answered {
  _askedSince = nil;
  if (_view != nullptr && !_alive.expired()) _view->set_responsive(true);
}
@end

namespace kivo::shell::engine {

KivoHeartbeat* watch_responsiveness(MacView& view) {
  return [[KivoHeartbeat alloc] initWithView:&view];
}

void stop_watching(KivoHeartbeat* heartbeat) { [heartbeat stop]; }

}  // namespace kivo::shell::engine

@interface KivoViewDelegate (Failures)
@end

@implementation KivoViewDelegate (Failures)

- (void)reportFailure:(NSError*)error {
  MacView* view = self.view;
  // A failure of our own error page is not reported again.
  if (view == nullptr || view->showing_error_page()) return;
  view->load_failed_now();
  LoadFailure failure = failure_of(error);
  failure.started_url = view->started_url();
  view->events().load_failed(failure);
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
// one the user trusted for this host; otherwise the load fails with the peer's trust in the
// error, and the window asks the user. A password or a client certificate is asked for
// (auth_mac.mm).
- (void)webView:(WKWebView*)webView
    didReceiveAuthenticationChallenge:(NSURLAuthenticationChallenge*)challenge
                    completionHandler:(void (^)(NSURLSessionAuthChallengeDisposition,
                                                NSURLCredential*))completionHandler {
  NSURLProtectionSpace* space = challenge.protectionSpace;
  MacView* view = self.view;
  if (![space.authenticationMethod isEqualToString:NSURLAuthenticationMethodServerTrust]) {
    [self answerChallenge:challenge completionHandler:completionHandler];
    return;
  }
  if (view == nullptr || space.serverTrust == nullptr) {
    completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nil);
    return;
  }
  SecTrustRef trust = space.serverTrust;
  // Held for the evaluation, which ends off the main thread.
  id kept = (__bridge id)trust;
  engine::decide_trust(
      trust, utf8(space.host), view->parts().trusted, [kept, completionHandler](bool use) {
        if (use) {
          completionHandler(NSURLSessionAuthChallengeUseCredential,
                            [NSURLCredential credentialForTrust:(__bridge SecTrustRef)kept]);
        } else {
          completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nil);
        }
      });
}

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
  if (MacView* view = self.view) view->events().page_process_ended();
}

@end
