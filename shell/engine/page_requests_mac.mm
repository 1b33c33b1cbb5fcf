// What a page asks of a WKWebView, decided by the window or by fixed rules. WKWebView offers no
// public call for window.print(), for web notifications or for the location: a page's print()
// does nothing, Notification is not there, and the location is the system's own question.
#import <WebKit/WebKit.h>

#include "shell/engine/page_requests_mac.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "shell/platform.h"
#include "shell/store/downloads.h"
#include "shell/store/user_dirs.h"

using kivo::shell::engine::DownloadOutcome;
using kivo::shell::engine::PageEvents;
using kivo::shell::engine::ScriptDialog;
using kivo::shell::engine::ScriptDialogAnswer;
using kivo::shell::engine::ViewSetup;
using kivo::shell::store::DownloadFailure;
using kivo::shell::store::SitePermission;

namespace {

std::string utf8(NSString* text) { return text != nil ? std::string(text.UTF8String) : ""; }

// Calls `finish` once: with the answer, or with the cautious one when nobody answers.
template <typename Answer>
class Once {
 public:
  Once(std::function<void(Answer)> finish, Answer cautious)
      : finish_(std::move(finish)), cautious_(std::move(cautious)) {}
  ~Once() {
    if (finish_) finish_(cautious_);
  }
  Once(const Once&) = delete;
  Once& operator=(const Once&) = delete;
  void operator()(Answer answer) {
    if (auto finish = std::exchange(finish_, nullptr)) finish(std::move(answer));
  }

 private:
  std::function<void(Answer)> finish_;
  Answer cautious_;
};

template <typename Answer>
std::function<void(Answer)> once(std::function<void(Answer)> finish, Answer cautious) {
  auto shared = std::make_shared<Once<Answer>>(std::move(finish), std::move(cautious));
  return [shared](Answer answer) { (*shared)(std::move(answer)); };
}

std::string origin_text(WKSecurityOrigin* origin) {
  std::string text = utf8(origin.protocol) + "://" + utf8(origin.host);
  if (origin.port != 0) text += ":" + std::to_string(origin.port);
  return text;
}

bool is_attachment(NSURLResponse* response) {
  if (![response isKindOfClass:[NSHTTPURLResponse class]]) return false;
  NSString* disposition =
      [(NSHTTPURLResponse*)response valueForHTTPHeaderField:@"Content-Disposition"];
  return [disposition.lowercaseString hasPrefix:@"attachment"];
}

// One download from its start to its end.
struct DownloadState {
  std::string name;
  std::filesystem::path folder;
  std::filesystem::path partial;
};

}  // namespace

@implementation KivoPageRequests {
  PageEvents* _events;
  bool _ownPages;
  int _dialogsOpen;
  std::map<const void*, DownloadState> _states;
}

- (instancetype)initWithSetup:(const ViewSetup&)setup {
  if ((self = [super init])) {
    _events = setup.page_events;
    _ownPages = setup.own_pages;
  }
  return self;
}

- (void)forget {
  _events = nullptr;
}

- (PageEvents*)remoteEvents {
  return _ownPages ? nullptr : _events;
}

- (BOOL)waitingForUser {
  return _dialogsOpen > 0;
}

- (void)dialogClosed {
  if (_dialogsOpen > 0) --_dialogsOpen;
}

// MARK: the page's dialogs

- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler {
  if (_events == nullptr) {
    completionHandler();
    return;
  }
  ++_dialogsOpen;
  __weak KivoPageRequests* weakSelf = self;
  _events->script_dialog({.kind = ScriptDialog::Kind::alert, .message = utf8(message)},
                         once<ScriptDialogAnswer>(
                             [weakSelf, completionHandler](ScriptDialogAnswer) {
                               [weakSelf dialogClosed];
                               completionHandler();
                             },
                             {}));
}

- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL))completionHandler {
  if (_events == nullptr) {
    completionHandler(NO);
    return;
  }
  ++_dialogsOpen;
  __weak KivoPageRequests* weakSelf = self;
  _events->script_dialog({.kind = ScriptDialog::Kind::confirm, .message = utf8(message)},
                         once<ScriptDialogAnswer>(
                             [weakSelf, completionHandler](ScriptDialogAnswer answer) {
                               [weakSelf dialogClosed];
                               completionHandler(answer.confirmed ? YES : NO);
                             },
                             {}));
}

- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString*))completionHandler {
  if (_events == nullptr) {
    completionHandler(nil);
    return;
  }
  ++_dialogsOpen;
  __weak KivoPageRequests* weakSelf = self;
  _events->script_dialog(
      {.kind = ScriptDialog::Kind::prompt,
       .message = utf8(prompt),
       .default_text = utf8(defaultText)},
      once<ScriptDialogAnswer>(
          [weakSelf, completionHandler](ScriptDialogAnswer answer) {
            [weakSelf dialogClosed];
            completionHandler(answer.confirmed && answer.text
                                  ? [NSString stringWithUTF8String:answer.text->c_str()]
                                  : nil);
          },
          {}));
}

// MARK: camera and microphone

- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision))decisionHandler
    API_AVAILABLE(macos(12.0)) {
  PageEvents* events = [self remoteEvents];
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
      once<bool>(
          [decisionHandler](bool allowed) {
            decisionHandler(allowed ? WKPermissionDecisionGrant : WKPermissionDecisionDeny);
          },
          false));
}

// MARK: downloads

// Attachments and responses the view cannot show are saved instead, as browsers do.
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
  const bool download =
      [self remoteEvents] != nullptr &&
      (is_attachment(navigationResponse.response) || !navigationResponse.canShowMIMEType);
  decisionHandler(download ? WKNavigationResponsePolicyDownload : WKNavigationResponsePolicyAllow);
}

- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
  [self watchDownload:download];
}

- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
  [self watchDownload:download];
}

- (void)watchDownload:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
  if ([self remoteEvents] == nullptr) {
    [download cancel:nil];
    return;
  }
  download.delegate = self;
  _states[(__bridge const void*)download] = {};
}

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL*))completionHandler API_AVAILABLE(macos(11.3)) {
  auto& state = _states[(__bridge const void*)download];
  state.name = kivo::shell::store::safe_download_name(utf8(suggestedFilename));
  const auto folder = kivo::shell::store::download_dir(
      kivo::shell::this_platform, kivo::shell::store::current_user_environment());
  std::error_code error;
  if (folder) std::filesystem::create_directories(*folder, error);
  if (!folder || error) {
    [self report:download failure:DownloadFailure::folder];
    completionHandler(nil);  // cancels the download
    return;
  }
  state.folder = *folder;
  // WKDownload never writes over an existing file: the hidden name is free now.
  state.partial = kivo::shell::store::partial_path(*folder, state.name);
  completionHandler([NSURL fileURLWithPath:[NSString stringWithUTF8String:state.partial.c_str()]]);
}

- (void)downloadDidFinish:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
  auto& state = _states[(__bridge const void*)download];
  NSProgress* progress = download.progress;
  // A transfer the server ended early is no file.
  if (progress.totalUnitCount > 0 && progress.completedUnitCount < progress.totalUnitCount) {
    [self report:download failure:DownloadFailure::network];
    return;
  }
  if (auto published = kivo::shell::store::publish_download(state.partial, state.name)) {
    state.name = published->filename().string();
    [self report:download failure:std::nullopt];
  } else {
    [self report:download failure:DownloadFailure::saving];
  }
}

- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(NSData*)resumeData API_AVAILABLE(macos(11.3)) {
  const bool cancelled =
      [error.domain isEqualToString:NSURLErrorDomain] && error.code == NSURLErrorCancelled;
  [self report:download failure:cancelled ? DownloadFailure::cancelled : DownloadFailure::network];
}

// Removes what a failed download left under our hidden name, and tells the window.
- (void)report:(WKDownload*)download
       failure:(std::optional<DownloadFailure>)failure API_AVAILABLE(macos(11.3)) {
  const auto found = _states.find((__bridge const void*)download);
  if (found == _states.end()) return;
  DownloadState state = std::move(found->second);
  _states.erase(found);
  if (failure && !state.partial.empty()) {
    std::error_code ignored;
    std::filesystem::remove(state.partial, ignored);
  }
  if (PageEvents* events = [self remoteEvents]) {
    events->download_ended({.name = state.name, .folder = state.folder, .failure = failure});
  }
}

@end
