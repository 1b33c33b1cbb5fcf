#include <glib/gstdio.h>

#include <vector>

#include "shell/engine/page_requests_gtk.h"
#include "shell/engine/view_gtk.h"
#include "shell/engine/webkit_gtk.h"

namespace kivo::shell::engine {

namespace {

class GtkEngine final : public Engine {
 public:
  explicit GtkEngine(EngineSetup setup) : setup_(std::move(setup)) {
    WebKitWebsiteDataManager* data = make_data_manager();
    context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    register_app_scheme(context_, setup_.assets);
    watch_downloads(context_);
    keep_notification_permissions(context_, setup_.notification_origins);
  }
  ~GtkEngine() override {
    if (network_handler_ != 0) {
      g_signal_handler_disconnect(g_network_monitor_get_default(), network_handler_);
    }
    g_object_unref(context_);
  }
  GtkEngine(const GtkEngine&) = delete;
  GtkEngine& operator=(const GtkEngine&) = delete;

  std::unique_ptr<View> create_view(const ViewSetup& setup, ViewEvents& events) override {
    return std::make_unique<GtkView>(context_, setup, events);
  }

  void trust_certificate(const std::string& host, const std::string& pem) override {
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), -1, &error);
    if (certificate == nullptr) {
      g_clear_error(&error);
      return;
    }
    webkit_web_context_allow_tls_certificate_for_host(context_, certificate, host.c_str());
    g_object_unref(certificate);
  }

  void on_network_change(std::function<void()> changed) override {
    network_listeners_.push_back(std::move(changed));
    if (network_handler_ == 0) {
      network_handler_ = g_signal_connect(g_network_monitor_get_default(), "network-changed",
                                          G_CALLBACK(on_network_changed), this);
    }
  }

 private:
  // The same directories, and the same cookie file, as the views have always used, so that
  // users stay signed in across updates.
  WebKitWebsiteDataManager* make_data_manager() {
    if (!setup_.data_dir || !setup_.cache_dir ||
        g_mkdir_with_parents(setup_.data_dir->c_str(), 0700) != 0) {
      return webkit_website_data_manager_new_ephemeral();
    }
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", setup_.data_dir->c_str(),
                                        "base-cache-directory", setup_.cache_dir->c_str(), nullptr);
    // Cookies otherwise live in memory only, and users would sign in again at every start.
    const auto cookies = *setup_.data_dir / "cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return data;
  }

  static void on_network_changed(GNetworkMonitor*, gboolean, gpointer data) {
    for (const auto& listener : static_cast<GtkEngine*>(data)->network_listeners_) listener();
  }

  EngineSetup setup_;
  WebKitWebContext* context_ = nullptr;
  std::vector<std::function<void()>> network_listeners_;
  gulong network_handler_ = 0;
};

}  // namespace

void Engine::name_process(const std::string& identifier) {
  if (!identifier.empty()) g_set_prgname(identifier.c_str());
}

std::unique_ptr<Engine> Engine::start(EngineSetup setup) {
  return std::make_unique<GtkEngine>(std::move(setup));
}

}  // namespace kivo::shell::engine
