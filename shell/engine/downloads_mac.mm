// Downloads through WKDownload: the folder, the hidden file and the final name come from the
// store's rules; what happened is told to the view that started the download. Built with ARC.
#include "shell/engine/downloads_mac.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "shell/engine/text_mac.h"
#include "shell/engine/view_mac.h"
#include "shell/platform.h"
#include "shell/rules/download_response.h"
#include "shell/store/downloads.h"
#include "shell/store/user_dirs.h"

using kivo::shell::engine::MacView;
using kivo::shell::engine::ns_string;
using kivo::shell::engine::utf8;
using kivo::shell::store::DownloadFailure;
namespace store = kivo::shell::store;

namespace {

// One download from its start to its end.
struct DownloadState {
  WKDownload* download = nil;  // held until its end
  std::string name;
  std::filesystem::path folder;
  std::filesystem::path partial;
  std::optional<std::uint64_t> announced;
  std::string content_encoding;
  std::optional<DownloadFailure> failure;
};

// The name for a download that failed before a name was suggested: the address's last part.
std::string name_from_request(WKDownload* download) {
  NSString* last = download.originalRequest.URL.lastPathComponent;
  return store::safe_download_name(utf8(last));
}

}  // namespace

@implementation KivoDownloads {
  std::map<const void*, DownloadState> _states;
}

- (void)keep:(WKDownload*)download {
  download.delegate = self;
  _states[(__bridge const void*)download].download = download;
}

- (DownloadState*)stateOf:(WKDownload*)download {
  const auto found = _states.find((__bridge const void*)download);
  return found != _states.end() ? &found->second : nullptr;
}

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL*))completionHandler {
  DownloadState* state = [self stateOf:download];
  if (state == nullptr) {
    completionHandler(nil);  // cancels it
    return;
  }
  state->name = store::safe_download_name(utf8(suggestedFilename));
  if (response.expectedContentLength > 0) {
    state->announced = static_cast<std::uint64_t>(response.expectedContentLength);
  }
  if ([response isKindOfClass:[NSHTTPURLResponse class]]) {
    state->content_encoding =
        utf8([(NSHTTPURLResponse*)response valueForHTTPHeaderField:@"Content-Encoding"]);
  }
  const auto folder =
      store::download_dir(kivo::shell::this_platform, store::current_user_environment());
  std::error_code error;
  if (folder) std::filesystem::create_directories(*folder, error);
  if (!folder || error) {
    state->failure = DownloadFailure::folder;
    completionHandler(nil);
    [self end:download];
    return;
  }
  state->folder = *folder;
  // WKDownload never writes over an existing file: the hidden name is free now.
  state->partial = store::partial_path(*folder, state->name);
  completionHandler([NSURL fileURLWithPath:ns_string(state->partial.string())]);
}

- (void)downloadDidFinish:(WKDownload*)download {
  DownloadState* state = [self stateOf:download];
  if (state == nullptr) return;
  if (kivo::shell::rules::cut_short(
          state->announced, static_cast<std::uint64_t>(download.progress.completedUnitCount),
          state->content_encoding)) {
    state->failure = DownloadFailure::network;
  } else if (auto published = store::publish_download(state->partial, state->name)) {
    state->name = published->filename().string();
  } else {
    state->failure = DownloadFailure::saving;
  }
  [self end:download];
}

- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(NSData*)resumeData {
  DownloadState* state = [self stateOf:download];
  if (state == nullptr) return;
  if (!state->failure) {
    const bool cancelled =
        [error.domain isEqualToString:NSURLErrorDomain] && error.code == NSURLErrorCancelled;
    state->failure = cancelled ? DownloadFailure::cancelled : DownloadFailure::network;
  }
  [self end:download];
}

// Removes what a failed download left under our hidden name, and tells the view that started
// it, if it is still there.
- (void)end:(WKDownload*)download {
  const auto found = _states.find((__bridge const void*)download);
  if (found == _states.end()) return;
  DownloadState state = std::move(found->second);
  _states.erase(found);
  if (state.failure && !state.partial.empty()) {
    std::error_code ignored;
    std::filesystem::remove(state.partial, ignored);
  }
  if (state.name.empty()) state.name = name_from_request(download);
  MacView* view = MacView::of(download.webView);
  if (view != nullptr && view->remote_page_events() != nullptr) {
    view->remote_page_events()->download_ended(
        {.name = state.name, .folder = state.folder, .failure = state.failure});
  }
  // Not released inside WebKit's own call.
  WKDownload* kept = state.download;
  dispatch_async(dispatch_get_main_queue(), ^{
    (void)kept;
  });
}

@end
