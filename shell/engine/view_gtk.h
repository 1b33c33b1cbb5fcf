// One WebKitGTK view, as the window that holds it sees it.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "shell/engine/engine.h"
#include "shell/engine/gobject_gtk.h"

namespace kivo::shell::engine {

class GtkView final : public View {
 public:
  GtkView(WebKitWebContext* context, const ViewSetup& setup, ViewEvents& events);
  ~GtkView() override;
  GtkView(const GtkView&) = delete;
  GtkView& operator=(const GtkView&) = delete;

  // The view that holds `view`; nothing once that view has gone.
  static GtkView* of(WebKitWebView* view);

  void* native_handle() override { return view_.get(); }
  void load(const std::string& url) override;
  void run_script(const std::string& script, std::function<void(bool ran)> done) override;
  void run_page_script(const std::string& script) override;
  void reload() override;
  void reload_bypassing_cache() override;
  void show_error_page(const std::string& html, const std::string& failed_url) override;
  std::uint64_t loads_started() const override { return loads_started_; }
  bool responsive() const override;
  void end_page_process() override;
  std::string url() const override;
  void focus() override;
  void edit(EditCommand command) override;
  void go_back() override;
  void go_forward() override;
  double zoom() const override;
  void set_zoom(double level) override;
  void find(const std::string& text, FindStep step) override;
  void end_find() override;
  void try_close() override;
  void print() override;

  WebKitWebView* webkit() const { return view_.get(); }
  ViewEvents& events() const { return events_; }
  // Where the page's dialogs, permissions, notifications and downloads go; nothing without one.
  PageEvents* page_events() const { return page_events_; }
  // Our own packaged pages only: no popups, links out, permissions, notifications or downloads.
  bool own_pages() const { return own_pages_; }
  // What our own pages may navigate to, in any frame.
  bool allowed(std::string_view url) const { return !allowed_ || allowed_(url); }
  // What the user's clicks and keys on the page let it start (keys_gtk.cpp counts them).
  rules::GestureBudget& gestures() { return gestures_; }

  // Load bookkeeping, from the view's signals.
  void load_changed(WebKitLoadEvent event);
  bool showing_error_page() const { return current_is_error_page_; }
  // The load under way failed: its end is no page.
  void load_failed_now() { current_failed_ = true; }
  // Hosts that asked this view for a client certificate (auth_gtk.cpp): GLib tells a server's
  // refusal of ours only as a failed handshake (failures_gtk.cpp).
  std::set<std::string>& hosts_asking_certificates() { return hosts_asking_certificates_; }
  // The address that the load under way (or the last one) was asked for, before any redirect.
  const std::string& started_url() const { return started_url_; }

  // A view made for a new window that has shown no page of its own yet: what it saves is its
  // opener's download.
  bool opened_empty() const { return opener_.has_value() && !committed_; }
  // The view that hears of the end of a download that this view started.
  WebKitWebView* download_reporter();
  // A download of this view has started, or was held: a window opened only for it closes.
  void download_started();

  // Every handler of the view's signals is connected here, with this view as its data.
  void connect(gpointer instance, const char* signal, GCallback handler,
               GConnectFlags flags = GConnectFlags{});
  // The handler of the link context menu's own item, replaced with each menu.
  Signals& menu_signals() { return menu_signals_; }

 private:
  ViewEvents& events_;
  PageEvents* page_events_;
  bool own_pages_;
  std::function<bool(std::string_view)> allowed_;
  rules::GestureBudget gestures_;
  GRef<WebKitWebView> view_;
  // Before the view in destruction order: handlers go first.
  Signals signals_;
  Signals menu_signals_;
  // Outlives the view for script callbacks that come after it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The view whose page opened this one, while it lives; none for a view of its own.
  std::optional<GWeak<WebKitWebView>> opener_;
  bool committed_ = false;
  std::uint64_t loads_started_ = 0;
  bool error_page_pending_ = false;
  bool current_is_error_page_ = false;
  bool current_failed_ = false;
  std::set<std::string> hosts_asking_certificates_;
  std::string started_url_;
};

// The view that a handler was connected for (GtkView::connect gives each handler its view).
inline GtkView& view_of(gpointer data) { return *static_cast<GtkView*>(data); }

// The address that a navigation or new-window decision is about; null for other decisions.
const char* navigation_uri(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

// Each of the view's signals has one handler, in one file; GtkView connects them, in this order.
// The page-call bridge of our own pages (bridge_gtk.cpp).
void connect_bridge(GtkView& view, WebKitUserContentManager* content, std::string_view label);
// Where each navigation, new window and response goes (navigation_gtk.cpp).
void connect_navigation(GtkView& view);
// The page's alert, confirm, prompt and its question before it goes (script_dialogs_gtk.cpp).
void connect_script_dialogs(GtkView& view);
// Keys, mouse buttons and the wheel that are ours (keys_gtk.cpp).
void connect_keys(GtkView& view);
// Failed loads, the main resource's response, untrusted certificates and the page's process
// (failures_gtk.cpp).
void connect_failures(GtkView& view);
// New windows, titles and the link context menu (popups_gtk.cpp).
void connect_popups(GtkView& view);
// Printing, permissions and notifications (page_requests_gtk.cpp).
void connect_page_requests(GtkView& view);
// Asks the view's page events to print its page; the dialog, when it shows, is modal for nothing
// (page_requests_gtk.cpp).
void request_print(GtkView& view, bool by_user);
// Whether the page may start one more of these now: within the share of the user's gesture, or
// because the user let its site go beyond (page_requests_gtk.cpp).
bool within_gesture(GtkView& view, rules::PageBurst what);
// The match count of find in page (find_gtk.cpp).
void connect_find(GtkView& view);
// A server's question for a password or a client certificate (auth_gtk.cpp).
void connect_authentication(GtkView& view);

// What the user needs to see of a certificate that the engine did not trust, and which one the
// engine of `context` trusted for its host until now (certificates_gtk).
Certificate certificate_of(GTlsCertificate* certificate, const char* failing_uri,
                           WebKitWebContext* context);

}  // namespace kivo::shell::engine
