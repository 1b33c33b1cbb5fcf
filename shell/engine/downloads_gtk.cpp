// Downloads through WebKitGTK: the folder, the hidden file and the final name come from the
// store's rules; how it goes and what happened is told to the view that started the download.
#include "shell/engine/downloads_gtk.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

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
  Download(Downloads& owner, std::uint64_t id, WebKitDownload* download, WebKitWebView* view)
      : owner_(owner), id_(id), download_(GRef<WebKitDownload>::share(download)), view_(view) {
    webkit_download_set_allow_overwrite(download, FALSE);
    signals_.connect(download, "decide-destination", G_CALLBACK(on_decide_destination), this);
    signals_.connect(download, "received-data", G_CALLBACK(on_received_data), this);
    signals_.connect(download, "failed", G_CALLBACK(on_failed), this);
    signals_.connect(download, "finished", G_CALLBACK(on_finished), this);
  }
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;
  ~Download() {
    if (report_later_ != 0) g_source_remove(report_later_);
  }

  WebKitDownload* download() const { return download_.get(); }

  // The engine goes while the download is under way: it ends here, with what it wrote.
  void abandon() {
    signals_.disconnect_all();
    *alive_ = false;
    if (report_later_ != 0) g_source_remove(std::exchange(report_later_, 0));
    webkit_download_cancel(download_.get());
    remove_partial();
  }

 private:
  static Download& self(gpointer data) { return *static_cast<Download*>(data); }

  void fail(DownloadFailure why) {
    failure_ = why;
    webkit_download_cancel(download_.get());
  }

  // The page events of the view that started the download, while it is there.
  PageEvents* page_events() {
    const auto view = view_.get();
    GtkView* holder = GtkView::of(view.get());
    return holder == nullptr || holder->own_pages() ? nullptr : holder->page_events();
  }

  void report_progress() {
    PageEvents* events = page_events();
    if (events == nullptr) return;
    last_report_ = g_get_monotonic_time();
    std::optional<std::uint64_t> total;
    if (WebKitURIResponse* response = webkit_download_get_response(download_.get())) {
      if (const guint64 length = webkit_uri_response_get_content_length(response); length > 0) {
        total = length;
      }
    }
    events->download_progress(
        {.id = id_,
         .name = name_,
         .received = webkit_download_get_received_data_length(download_.get()),
         .total = total},
        [alive = std::weak_ptr<bool>(alive_), download = download_] {
          // Once it has ended there is nothing to cancel.
          if (const auto live = alive.lock(); live && *live) {
            webkit_download_cancel(download.get());
          }
        });
  }

  void remove_partial() {
    if (partial_.empty()) return;
    // Only names of our own making: the hidden file and WebKit's own file beside it, which it
    // writes until the transfer is complete.
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
    std::filesystem::remove(partial_.string() + ".wkdownload", ignored);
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
    // From now on the window shows it, even while no data comes.
    d.report_progress();
    return TRUE;
  }

  static void on_received_data(WebKitDownload*, guint64, gpointer data) {
    Download& d = self(data);
    if (d.failure_ || d.report_later_ != 0) return;
    const gint64 since = g_get_monotonic_time() - d.last_report_;
    if (since >= report_interval_us) {
      d.report_progress();
      return;
    }
    // Told at the end of the interval, so that the last data to come is told too.
    d.report_later_ = g_timeout_add(
        static_cast<guint>((report_interval_us - since) / 1000 + 1),
        [](gpointer download) -> gboolean {
          Download& later = self(download);
          later.report_later_ = 0;
          if (!later.failure_) later.report_progress();
          return G_SOURCE_REMOVE;
        },
        data);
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
    *alive_ = false;
    if (report_later_ != 0) g_source_remove(std::exchange(report_later_, 0));
    if (!failure_ && cut_short(download)) failure_ = DownloadFailure::network;
    if (!failure_ && !partial_.empty()) {
      if (auto published = store::publish_download(partial_, name_)) {
        name_ = published->filename().string();
      } else {
        failure_ = DownloadFailure::saving;
      }
    }
    if (failure_) remove_partial();
    if (name_.empty()) name_ = name_from_request(download);
    if (PageEvents* events = page_events()) {
      events->download_ended({.id = id_, .name = name_, .folder = folder_, .failure = failure_});
    }
  }

  // Progress is told no more often than this, in microseconds.
  static constexpr gint64 report_interval_us = 250'000;

  Downloads& owner_;
  std::uint64_t id_;
  GRef<WebKitDownload> download_;
  GWeak<WebKitWebView> view_;
  std::string name_;
  std::filesystem::path folder_;
  std::filesystem::path partial_;
  std::optional<DownloadFailure> failure_;
  gint64 last_report_ = 0;
  guint report_later_ = 0;
  // False once the download has ended: a cancel that comes later has nothing to do.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Signals signals_;
};

Downloads::Downloads(WebKitWebContext* context) {
  signals_.connect(context, "download-started", G_CALLBACK(on_started), this);
}

Downloads::~Downloads() {
  if (sweep_ != 0) g_source_remove(sweep_);
  // Quitting ends what is still under way: no hidden file is left growing after us.
  for (auto& download : std::exchange(under_way_, {})) download->abandon();
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkView* holder = GtkView::of(view);
  // Only a remote page's view may download: our own pages have nothing to save.
  if (holder == nullptr || holder->own_pages() || holder->page_events() == nullptr) {
    webkit_download_cancel(download);
    return;
  }
  // A download that follows no click or key of the user's is held, before it has written
  // anything. A window opened only for the download (window.open on a file) downloads on the
  // gesture that opened it, its opener's, and closes either way.
  GtkView* judged = GtkView::of(holder->download_reporter());
  if (!within_gesture(judged != nullptr ? *judged : *holder, rules::PageBurst::downloads)) {
    webkit_download_cancel(download);
    holder->download_started();
    return;
  }
  auto& self = *static_cast<Downloads*>(data);
  self.under_way_.push_back(
      std::make_unique<Download>(self, ++self.last_id_, download, holder->download_reporter()));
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
