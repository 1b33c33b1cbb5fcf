// One WKWebView, as the window that holds it sees it, and what the handler files of the macOS
// engine share: each of WebKit's delegate calls has one handler, in one file (delegate_mac.h
// lists them).
#pragma once

#import <WebKit/WebKit.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "shell/engine/engine.h"

@class KivoDownloads;
@class KivoHeartbeat;
@class KivoViewDelegate;

namespace kivo::shell::engine {
class MacView;
}

// The web view: keys, mouse buttons and the wheel that are ours (keys_mac.mm), and the link
// context menu (popups_mac.mm).
@interface KivoWebView : WKWebView
// The view that holds this one; null once it has gone.
@property(nonatomic, assign) kivo::shell::engine::MacView* owner;
@end

namespace kivo::shell::engine {

// Certificates that the user chose to trust, by host: the DER bytes of each.
using TrustedHosts = std::map<std::string, std::string>;

// What every view shares with the engine that made it.
struct MacEngineParts {
  // Filled by the engine; read by every view's trust challenge.
  std::shared_ptr<const TrustedHosts> trusted;
  // Every download of the process, from its start to its end (downloads_mac.h).
  KivoDownloads* downloads = nil;
  // The remembered notification answers, read when a view starts and when a page notifies.
  std::function<NotificationOrigins()> notification_origins;
};

class MacView final : public View {
 public:
  MacView(WKWebViewConfiguration* configuration, const ViewSetup& setup, ViewEvents& events,
          MacEngineParts parts);
  ~MacView() override;
  MacView(const MacView&) = delete;
  MacView& operator=(const MacView&) = delete;

  // The view that holds `view`; nothing once that view has gone.
  static MacView* of(WKWebView* view);

  void* native_handle() override { return (__bridge void*)view_; }
  void load(const std::string& url) override;
  void run_script(const std::string& script, std::function<void(bool ran)> done) override;
  void run_page_script(const std::string& script) override;
  void reload() override;
  void show_error_page(const std::string& html, const std::string& failed_url) override;
  std::uint64_t loads_started() const override { return loads_started_; }
  bool responsive() const override { return responsive_; }
  void end_page_process() override;
  std::string url() const override;
  void focus() override;
  void edit(EditCommand command) override;
  void go_back() override;
  void go_forward() override;
  double zoom() const override;
  void set_zoom(double level) override;
  void find(const std::string& text, FindStep step) override;  // find_mac.mm
  void end_find() override;                                    // find_mac.mm
  void try_close() override;

  KivoWebView* webkit() const { return view_; }
  // The delegate of every call WebKit makes about this view (delegate_mac.h).
  KivoViewDelegate* delegate() const { return delegate_; }
  ViewEvents& events() const { return events_; }
  // Where the page's dialogs, permissions, notifications and downloads go; nothing without one.
  PageEvents* page_events() const { return page_events_; }
  // The page events of a view of remote pages; nothing for our own pages.
  PageEvents* remote_page_events() const { return own_pages_ ? nullptr : page_events_; }
  // Our own packaged pages only: no popups, links out, permissions, notifications or downloads.
  bool own_pages() const { return own_pages_; }
  // What our own pages may navigate to, in any frame.
  bool allowed(std::string_view url) const { return !allowed_ || allowed_(url); }
  const MacEngineParts& parts() const { return parts_; }
  // Outlives the view: a callback that comes after it has gone finds it expired.
  std::weak_ptr<bool> alive() const { return alive_; }

  // Load bookkeeping, from the navigation delegate (view_mac.mm).
  void load_started();
  // The main frame's response is in: its body may take longer than the wait for an answer.
  void load_responded();
  void load_committed();
  void load_finished();
  bool showing_error_page() const { return current_is_error_page_; }
  // The address that the load under way (or the last one) was asked for, before any redirect.
  const std::string& started_url() const { return started_url_; }
  // The load under way failed: its end is no page.
  void load_failed_now() { current_failed_ = true; }

  // The page is waiting for the user to answer its dialog, and its process with it: not stuck.
  bool waiting_for_user() const { return dialogs_open_ > 0; }
  void dialog_opened() { ++dialogs_open_; }
  void dialog_closed() {
    if (dialogs_open_ > 0) --dialogs_open_;
  }
  // From the heartbeat (failures_mac.mm).
  void set_responsive(bool responsive);

  // While a page of this view asks for a new window: the configuration WebKit wants the new view
  // made with (same session, same process pool, related to this page); nil at other times.
  WKWebViewConfiguration* popup_configuration() const { return popup_configuration_; }
  void set_popup_configuration(WKWebViewConfiguration* configuration) {
    popup_configuration_ = configuration;
  }
  // A page's new window: ViewEvents::ready_to_show once the view is in its window.
  void show_when_ready(const WindowFeatures& features);
  // The context menu's "open link in a new window" was chosen: the next new window is a link's.
  void set_menu_link_pending(bool pending) { menu_link_pending_ = pending; }
  bool take_menu_link_pending() { return std::exchange(menu_link_pending_, false); }
  // What stands behind the link item of the menu just opened (popups_mac.mm); a new menu
  // replaces it, and what an earlier one left pending.
  void keep_menu_relay(id relay) {
    menu_relay_ = relay;
    menu_link_pending_ = false;
  }

  // Find in page (find_mac.mm): each first search counts anew; what an older one still hears is
  // dropped.
  std::uint64_t next_find() { return ++find_generation_; }
  bool current_find(std::uint64_t generation) const { return generation == find_generation_; }

 private:
  ViewEvents& events_;
  PageEvents* page_events_;
  bool own_pages_;
  std::function<bool(std::string_view)> allowed_;
  MacEngineParts parts_;
  KivoWebView* view_ = nil;
  KivoViewDelegate* delegate_ = nil;
  KivoHeartbeat* heartbeat_ = nil;
  WKWebViewConfiguration* popup_configuration_ = nil;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::uint64_t loads_started_ = 0;
  bool error_page_pending_ = false;
  bool current_is_error_page_ = false;
  std::string started_url_;
  bool current_failed_ = false;
  bool responsive_ = true;
  int dialogs_open_ = 0;
  bool menu_link_pending_ = false;
  id menu_relay_ = nil;
  std::uint64_t find_generation_ = 0;
  std::string find_text_;
};

// The world in which the shell's own scripts run, apart from the page's.
WKContentWorld* shell_world();

// Scripts and observers that a view installs when it is made, one per concern.
// The page-call bridge of our own pages (bridge_mac.mm).
void install_bridge(MacView& view, WKUserContentController* content, std::string_view label);
// The stand-ins for window.print() and web notifications of remote pages (page_requests_mac.mm).
void install_page_requests(MacView& view, WKUserContentController* content);
// Asks the page now and then whether it still answers (failures_mac.mm).
KivoHeartbeat* watch_responsiveness(MacView& view);
void stop_watching(KivoHeartbeat* heartbeat);
// The page's title (popups_mac.mm).
void watch_title(MacView& view, KivoViewDelegate* delegate);
void stop_watching_title(MacView& view, KivoViewDelegate* delegate);

// The scheme handler for kivo://localhost/…, one for every view of the process (scheme_mac.mm).
id<WKURLSchemeHandler> make_app_scheme_handler(const AssetServer& server);

// What the user gets to see of a server's leaf certificate, and its PEM text (certificates_mac).
Certificate certificate_of(SecTrustRef trust, const std::string& host);
// The DER bytes of a PEM certificate; empty when it is not one.
std::string der_of_pem(const std::string& pem);
// Whether a server's certificate may be used: the system trusts it, or it is, byte for byte, the
// one the user trusted for `host`. Called on the main thread, which does not wait for the
// evaluation; `use` is called on it later.
void decide_trust(SecTrustRef trust, std::string host, std::shared_ptr<const TrustedHosts> trusted,
                  std::function<void(bool use)> use);

}  // namespace kivo::shell::engine
