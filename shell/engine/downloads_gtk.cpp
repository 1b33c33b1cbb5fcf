// Downloads through WebKitGTK: the folder, the hidden file and the final name come from the
// store's rules; what happened is told to the view that started the download.
#include "shell/engine/downloads_gtk.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "shell/engine/view_gtk.h"
#include "shell/platform.h"
#include "shell/store/downloads.h"
#include "shell/store/user_dirs.h"

namespace kivo::shell::engine {

namespace {

using store::DownloadFailure;

// The name for a download that failed before a name was suggested: the address's last part.
std::string name_from_request(WebKitDownload* download) {
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  std::string_view path = uri != nullptr ? uri : "";
  path = path.substr(0, path.find_first_of("?#"));
  gchar* unescaped =
      g_uri_unescape_string(std::string(path.substr(path.rfind('/') + 1)).c_str(), nullptr);
  auto name = store::safe_download_name(unescaped != nullptr ? unescaped : "");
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

}  // namespace

// One download from its start to its end.
class Downloads::Download {
 public:
  Download(Downloads& owner, WebKitDownload* download, WebKitWebView* view)
      : owner_(owner), download_(GRef<WebKitDownload>::share(download)), view_(view) {
    webkit_download_set_allow_overwrite(download, FALSE);
    signals_.connect(download, "decide-destination", G_CALLBACK(on_decide_destination), this);
    signals_.connect(download, "failed", G_CALLBACK(on_failed), this);
    signals_.connect(download, "finished", G_CALLBACK(on_finished), this);
  }
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  WebKitDownload* download() const { return download_.get(); }

 private:
  static Download& self(gpointer data) { return *static_cast<Download*>(data); }

  void fail(DownloadFailure why) {
    failure_ = why;
    webkit_download_cancel(download_.get());
  }

  static gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested,
                                        gpointer data) {
    Download& d = self(data);
    d.name_ = store::safe_download_name(suggested != nullptr ? suggested : "");
    const auto folder = store::download_dir(this_platform, store::current_user_environment());
    std::error_code error;
    if (folder) std::filesystem::create_directories(*folder, error);
    if (!folder || error) {
      d.fail(DownloadFailure::folder);
      return TRUE;
    }
    d.folder_ = *folder;
    d.partial_ = store::partial_path(*folder, d.name_);
    gchar* uri = g_filename_to_uri(d.partial_.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
      d.fail(DownloadFailure::folder);
      return TRUE;
    }
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
  }

  static void on_failed(WebKitDownload*, GError* error, gpointer data) {
    Download& d = self(data);
    if (d.failure_) return;  // ours, set before we cancelled it
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
      d.failure_ = DownloadFailure::cancelled;
    } else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
      d.failure_ = DownloadFailure::saving;
    } else {
      d.failure_ = DownloadFailure::network;
    }
  }

  // Emitted last, after `failed` too.
  static void on_finished(WebKitDownload* download, gpointer data) {
    Download& d = self(data);
    d.finish(download);
    d.owner_.ended(d);  // deletes d
  }

  void finish(WebKitDownload* download) {
    if (!failure_ && cut_short(download)) failure_ = DownloadFailure::network;
    if (!failure_ && !partial_.empty()) {
      if (auto published = store::publish_download(partial_, name_)) {
        name_ = published->filename().string();
      } else {
        failure_ = DownloadFailure::saving;
      }
    }
    if (failure_ && !partial_.empty()) {
      // Only names of our own making: the hidden file and WebKit's own file beside it.
      std::error_code ignored;
      std::filesystem::remove(partial_, ignored);
      std::filesystem::remove(partial_.string() + ".wkdownload", ignored);
    }
    if (name_.empty()) name_ = name_from_request(download);
    const auto view = view_.get();
    GtkView* holder = GtkView::of(view.get());
    if (holder == nullptr || holder->own_pages() || holder->page_events() == nullptr) return;
    holder->page_events()->download_ended({.name = name_, .folder = folder_, .failure = failure_});
  }

  Downloads& owner_;
  GRef<WebKitDownload> download_;
  GWeak<WebKitWebView> view_;
  std::string name_;
  std::filesystem::path folder_;
  std::filesystem::path partial_;
  std::optional<DownloadFailure> failure_;
  Signals signals_;
};

Downloads::Downloads(WebKitWebContext* context) {
  signals_.connect(context, "download-started", G_CALLBACK(on_started), this);
}

Downloads::~Downloads() {
  if (sweep_ != 0) g_source_remove(sweep_);
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkView* holder = GtkView::of(view);
  // Only a remote page's view may download: our own pages have nothing to save.
  if (holder == nullptr || holder->own_pages() || holder->page_events() == nullptr) {
    webkit_download_cancel(download);
    return;
  }
  auto& self = *static_cast<Downloads*>(data);
  self.under_way_.push_back(
      std::make_unique<Download>(self, download, holder->download_reporter()));
  holder->download_started();
}

void Downloads::ended(Download& download) {
  // Not deleted inside its own signal: its handlers go once the signal has returned.
  const auto it = std::ranges::find_if(
      under_way_, [&](const auto& candidate) { return candidate.get() == &download; });
  if (it == under_way_.end()) return;
  ended_.push_back(std::move(*it));
  under_way_.erase(it);
  if (sweep_ == 0) sweep_ = g_idle_add(on_sweep, this);
}

gboolean Downloads::on_sweep(gpointer data) {
  auto& self = *static_cast<Downloads*>(data);
  self.sweep_ = 0;
  self.ended_.clear();
  return G_SOURCE_REMOVE;
}

}  // namespace kivo::shell::engine
