// Downloads through WebKitGTK: written under a hidden name in the user's download folder and
// given their own name only when complete, never in place of an existing file.
#include <system_error>

#include "shell/download_files.h"
#include "shell/engine/page_requests_gtk.h"
#include "shell/platform.h"
#include "shell/user_dirs.h"

namespace kivo::shell::engine {

namespace {

using native::DownloadFailure;

constexpr const char* state_key = "kivo-download";

// One download from its start to its end; lives as long as WebKit's download object.
struct DownloadState {
  explicit DownloadState(WebKitWebView* view) { g_weak_ref_init(&view_ref, view); }
  ~DownloadState() { g_weak_ref_clear(&view_ref); }
  DownloadState(const DownloadState&) = delete;
  DownloadState& operator=(const DownloadState&) = delete;

  GWeakRef view_ref;
  std::string name;
  std::filesystem::path folder;
  std::filesystem::path partial;
  std::optional<DownloadFailure> failure;
};

DownloadState& state(gpointer data) { return *static_cast<DownloadState*>(data); }

// The name for a download that failed before a name was suggested: the address's last part.
std::string name_from_request(WebKitDownload* download) {
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  std::string_view path = uri != nullptr ? uri : "";
  path = path.substr(0, path.find_first_of("?#"));
  gchar* unescaped =
      g_uri_unescape_string(std::string(path.substr(path.rfind('/') + 1)).c_str(), nullptr);
  auto name = native::safe_download_name(unescaped != nullptr ? unescaped : "");
  g_free(unescaped);
  return name;
}

// WebKit reports a transfer that the server ended early as finished: compare what came with what
// the server announced. Encoded bodies are counted after decoding, so only plain ones can be
// compared.
bool cut_short(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr) return false;
  const guint64 announced = webkit_uri_response_get_content_length(response);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  if (announced == 0 || (encoding != nullptr && g_ascii_strcasecmp(encoding, "identity") != 0)) {
    return false;
  }
  return webkit_download_get_received_data_length(download) < announced;
}

void fail(WebKitDownload* download, DownloadState& download_state, DownloadFailure failure) {
  download_state.failure = failure;
  webkit_download_cancel(download);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
  DownloadState& s = state(data);
  s.name = native::safe_download_name(suggested != nullptr ? suggested : "");
  const auto folder = native::download_dir(this_platform, native::current_user_environment());
  std::error_code error;
  if (folder) std::filesystem::create_directories(*folder, error);
  if (!folder || error) {
    fail(download, s, DownloadFailure::folder);
    return TRUE;
  }
  s.folder = *folder;
  s.partial = native::partial_path(*folder, s.name);
  gchar* uri = g_filename_to_uri(s.partial.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    fail(download, s, DownloadFailure::folder);
    return TRUE;
  }
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
  DownloadState& s = state(data);
  if (s.failure) return;  // ours, set before we cancelled it
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    s.failure = DownloadFailure::cancelled;
  } else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
    s.failure = DownloadFailure::saving;
  } else {
    s.failure = DownloadFailure::network;
  }
}

// Emitted last, after `failed` too.
void on_finished(WebKitDownload* download, gpointer data) {
  DownloadState& s = state(data);
  if (!s.failure && cut_short(download)) s.failure = DownloadFailure::network;
  if (!s.failure && !s.partial.empty()) {
    if (auto published = native::publish_download(s.partial, s.name)) {
      s.name = published->filename().string();
    } else {
      s.failure = DownloadFailure::saving;
    }
  }
  if (s.failure && !s.partial.empty()) {
    // Only names of our own making: the hidden file and WebKit's own file beside it.
    std::error_code ignored;
    std::filesystem::remove(s.partial, ignored);
    std::filesystem::remove(s.partial.string() + ".wkdownload", ignored);
  }
  if (s.name.empty()) s.name = name_from_request(download);

  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&s.view_ref));
  if (view == nullptr) return;
  if (PageEvents* events = remote_page_events(view)) {
    events->download_ended({.name = s.name, .folder = s.folder, .failure = s.failure});
  }
  g_object_unref(view);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr || remote_page_events(view) == nullptr) {
    webkit_download_cancel(download);
    return;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  auto* download_state = new DownloadState(view);
  g_object_set_data_full(G_OBJECT(download), state_key, download_state,
                         [](gpointer p) { delete static_cast<DownloadState*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination),
                   download_state);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), download_state);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), download_state);
}

}  // namespace

void watch_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace kivo::shell::engine
