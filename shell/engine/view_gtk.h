// One WebKitGTK view, as the window that holds it sees it.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <utility>
#include <vector>

#include "shell/engine/engine.h"

namespace kivo::shell::engine {

class GtkView final : public View {
 public:
  GtkView(WebKitWebContext* context, const ViewSetup& setup, ViewEvents& events);
  ~GtkView() override;
  GtkView(const GtkView&) = delete;
  GtkView& operator=(const GtkView&) = delete;

  void* native_handle() override { return view_; }
  void load(const std::string& url) override;
  void run_script(const std::string& script, std::function<void(bool ran)> done) override;
  void run_page_script(const std::string& script) override;
  void reload() override;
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

  WebKitWebView* webkit() const { return view_; }
  ViewEvents& events() const { return events_; }
  // Load bookkeeping, from the view's signals.
  void load_changed(WebKitLoadEvent event);
  bool showing_error_page() const { return current_is_error_page_; }
  // The load under way failed: its end is no page.
  void load_failed_now() { current_failed_ = true; }

  // Handlers are connected with `this` as data and disconnected before it goes.
  void connect(gpointer instance, const char* signal, GCallback handler,
               GConnectFlags flags = GConnectFlags{});
  // Failed loads, untrusted certificates, our error pages' links and the page's process
  // (failures_gtk.cpp).
  void watch_failures();
  // Keys that belong to the application before the page (reserved_keys_gtk.cpp).
  void watch_reserved_keys();

 private:
  ViewEvents& events_;
  WebKitWebView* view_ = nullptr;
  std::vector<std::pair<gpointer, gulong>> handlers_;
  // Outlives the view for script callbacks that come after it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::uint64_t loads_started_ = 0;
  bool error_page_pending_ = false;
  bool current_is_error_page_ = false;
  bool current_failed_ = false;
};

// What the user needs to see of a certificate that the engine did not trust.
Certificate certificate_of(GTlsCertificate* certificate, const char* failing_uri);

}  // namespace kivo::shell::engine
