// The web engine beneath our windows: WebKitGTK 4.1 on Linux (*_gtk.cpp), WKWebView on macOS
// (*_mac.mm). Both hand the window a native view to embed and report what happens in it through
// ViewEvents; no toolkit type crosses this header, so the windows stay portable wx code.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/assets.h"
#include "shell/engine/page_events.h"
#include "shell/rules/error_page.h"
#include "shell/rules/load_error.h"
#include "shell/rules/shortcuts.h"

namespace kivo::shell::engine {

// Answers a request for a packaged page by its path.
using AssetServer =
    std::function<std::expected<bridge::ServedAsset, std::string>(std::string_view path)>;

struct EngineSetup {
  // Serves kivo://localhost/…; must outlive the engine.
  AssetServer assets;
  // Where website data (cookies, local storage, caches) is kept; in memory only without them.
  std::optional<std::filesystem::path> data_dir;
  std::optional<std::filesystem::path> cache_dir;
  // The remembered notification answers, asked whenever a web process starts.
  std::function<NotificationOrigins()> notification_origins;
};

enum class EditCommand { undo, redo, cut, copy, paste, select_all };

// A server certificate that the engine does not trust, as the user gets to see it.
struct Certificate {
  std::string host;
  std::string pem;
  rules::CertificateFacts facts;
  // The fingerprint of the certificate trusted for the host until now; empty when none is.
  std::string trusted_sha256;
};

// A main-frame load that failed.
struct LoadFailure {
  std::string url;          // where it failed, after any redirects
  std::string started_url;  // the address the load was asked for
  rules::EngineError error;
  std::optional<Certificate> certificate;  // set when the failure is an untrusted certificate
};

// How far a main-frame load of a page (never of our error page) has come.
enum class LoadStage {
  started,    // the request is on its way
  responded,  // the response's headers have arrived
  committed,  // the page's document has replaced the last one
};

// An 8-bit RGB colour.
struct Colour {
  unsigned char red = 0, green = 0, blue = 0;
};
class View;

// What a page asked of a window it opens (window.open's width and height, of the content).
struct WindowFeatures {
  std::optional<int> width;
  std::optional<int> height;
};

enum class FindStep { first, next, previous };

// What the view reports to the window that holds it. Called on the main thread.
class ViewEvents {
 public:
  // A string that our own page posted to the bridge (own-page views only).
  virtual void page_message(std::string message) = 0;
  // A new document was committed in the main frame (our own error pages included).
  virtual void navigated() = 0;
  // A main-frame load of a page (not of an error page) finished.
  virtual void loaded() = 0;
  virtual void load_failed(const LoadFailure& failure) = 0;
  virtual void load_progressed(LoadStage stage) = 0;
  // A link of our own error page, whose scheme is error_page_scheme, was followed.
  virtual void error_page_link(const std::string& url) = 0;
  // The page's process ended: it crashed, ran out of memory or was ended by us.
  virtual void page_process_ended() = 0;
  // The page's process stopped, or started again, answering the engine.
  virtual void responsiveness_changed(bool responsive) = 0;

  // The rest comes from views of remote pages only.
  // The page opens a new window: answer with a view made for it by Engine::create_view with
  // `ViewSetup::opener` set to this view (it loads its page by itself), or nothing to refuse.
  virtual View* open_window() = 0;
  // A view made for a new window has its page ready: its window may show now.
  virtual void ready_to_show(const WindowFeatures& features) = 0;
  // The page closed its window (window.close()), or agreed to go after View::try_close().
  virtual void page_closed() = 0;
  virtual void title_changed(const std::string& title) = 0;
  // A key or button that the page left unhandled and that means one of our shortcuts.
  virtual void shortcut(rules::Shortcut shortcut) = 0;
  // Matches of the text last looked for; nothing when the engine found some but cannot count.
  virtual void found(std::optional<int> matches) = 0;
  // The page asks the user before it goes (beforeunload); `leave(true)` lets it go. Called at
  // most once per question; when the window goes first, the page stays.
  virtual void confirm_leave(std::function<void(bool leave)> leave) = 0;
  // A view made for a new window whose only content became a download: it has nothing to show,
  // and the download's end is told to the view that opened it.
  virtual void nothing_to_show() = 0;
  virtual ~ViewEvents() = default;
};

// The scheme of our error pages' links: the view never navigates to it, it reports it.
inline constexpr std::string_view error_page_scheme = "kivo-error";

struct ViewSetup {
  std::string first_url;
  // Painted from the first frame until the page draws its own.
  Colour background{255, 255, 255};
  // A view that holds only our own pages: it gets the bridge (the window label at document
  // start, a message handler) and refuses to navigate anywhere `allowed` refuses.
  bool own_pages = false;
  std::string window_label;
  std::function<bool(std::string_view url)> allowed;
  // A remote view opened by the page of `opener` (window.open, a link to a new window): same
  // session and web process, so that window.opener and postMessage work.
  View* opener = nullptr;
  // Where the page's dialogs, permission requests, notifications and downloads go; must outlive
  // the view. Without it they are all dismissed or refused.
  PageEvents* page_events = nullptr;
};

class View {
 public:
  // GtkWidget* or NSView*, for the window to embed; the view keeps it alive.
  virtual void* native_handle() = 0;
  virtual void load(const std::string& url) = 0;
  // The shell's own scripts run in a world of their own: the page can neither see nor redefine
  // what they call. `done` (when given) hears false when the page could not run the script
  // (scripts disabled, the page's process gone); it may never come while the process is stuck.
  virtual void run_script(const std::string& script, std::function<void(bool ran)> done) = 0;
  // Answers to our own page's calls run in the page's world, where its promises live.
  virtual void run_page_script(const std::string& script) = 0;
  virtual void reload() = 0;
  // Reloads with every resource fetched again from the server, none from the cache; a plain
  // reload where the engine has no such call.
  virtual void reload_bypassing_cache() { reload(); }
  // Shows `html` in place of the page that failed at `failed_url`, which stays the address.
  virtual void show_error_page(const std::string& html, const std::string& failed_url) = 0;
  // How many main-frame loads have started since the view was made.
  virtual std::uint64_t loads_started() const = 0;
  // False while the page's web process is stuck or gone.
  virtual bool responsive() const = 0;
  // Ends the page's process, for a page that no longer answers.
  virtual void end_page_process() = 0;
  virtual std::string url() const = 0;
  virtual void focus() = 0;
  virtual void edit(EditCommand command) = 0;
  virtual void go_back() = 0;
  virtual void go_forward() = 0;
  // The page zoom, 1 for none; kept across the view's navigations.
  virtual double zoom() const = 0;
  virtual void set_zoom(double level) = 0;
  // Looks for `text` in the page, case-insensitively and wrapping around; ViewEvents::found
  // reports the matches of a first search.
  virtual void find(const std::string& text, FindStep step) = 0;
  virtual void end_find() = 0;
  // Asks the page whether its window may close (its beforeunload handlers run, and may ask the
  // user through confirm_leave); ViewEvents::page_closed is its yes, possibly before this returns.
  virtual void try_close() = 0;
  // The user asks to print the page: through PageEvents::print_requested, as the page's own
  // print() goes. Nothing where the engine does not offer it yet.
  virtual void print() {}
  virtual ~View() = default;
};

class Engine {
 public:
  // Before the toolkit starts: the engine's own process-wide naming.
  static void name_process(const std::string& identifier);
  // Once per process, before the first window: the scheme, the website data and the network
  // process are set up here so that the first page does not wait for them.
  static std::unique_ptr<Engine> start(EngineSetup setup);

  // Loads `setup.first_url` at once. Nothing when the engine cannot make a view.
  virtual std::unique_ptr<View> create_view(const ViewSetup& setup, ViewEvents& events) = 0;
  // Trusts this certificate (PEM) for this host, for the rest of the process's life.
  virtual void trust_certificate(const std::string& host, const std::string& pem) = 0;
  // Called whenever the network changes (a cable, a Wi-Fi, a VPN), on the main thread.
  virtual void on_network_change(std::function<void()> changed) = 0;
  // Opens a bare connection to the server of `url` (through the system's proxy, if any) and
  // closes it again: `answered` hears, on the main thread and within a few seconds, whether one
  // could be made. A cheap sign that a server is back, with no request and no page load.
  virtual void probe(const std::string& url, std::function<void(bool reachable)> answered) = 0;
  virtual ~Engine() = default;
};

}  // namespace kivo::shell::engine
