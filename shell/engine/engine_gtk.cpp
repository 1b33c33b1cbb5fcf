// The WebKitGTK engine: one web context with the website data of the application, our scheme, the
// downloads, the remembered notification answers, and the network monitor.
#include "shell/engine/engine_gtk.h"

#include <glib/gstdio.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/engine/downloads_gtk.h"
#include "shell/engine/view_gtk.h"
#include "shell/rules/preferred_languages.h"

namespace kivo::shell::engine {

namespace {

GList* origin_list(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  for (const auto& origin : origins) {
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  return list;
}

// The desktop's languages, or Spanish, for Accept-Language and navigator.languages.
void prefer_desktop_languages(WebKitWebContext* context) {
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    names.emplace_back(*name);
  }
  const auto tags = rules::preferred_languages(names);
  std::vector<const gchar*> list;
  for (const auto& tag : tags) list.push_back(tag.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

void free_origin_list(GList* list) {
  g_list_free_full(list, [](gpointer origin) {
    webkit_security_origin_unref(static_cast<WebKitSecurityOrigin*>(origin));
  });
}

class GtkEngine final : public Engine {
 public:
  explicit GtkEngine(EngineSetup setup)
      : setup_(std::move(setup)),
        context_(GRef<WebKitWebContext>::adopt(
            webkit_web_context_new_with_website_data_manager(make_data_manager().get()))),
        downloads_(context_.get()) {
    register_app_scheme(context_.get(), setup_.assets);
    prefer_desktop_languages(context_.get());
    if (setup_.notification_origins) {
      signals_.connect(context_.get(), "initialize-notification-permissions",
                       G_CALLBACK(on_initialize_notification_permissions), this);
    }
  }
  GtkEngine(const GtkEngine&) = delete;
  GtkEngine& operator=(const GtkEngine&) = delete;
  ~GtkEngine() override = default;

  std::unique_ptr<View> create_view(const ViewSetup& setup, ViewEvents& events) override {
    return std::make_unique<GtkView>(context_.get(), setup, events);
  }

  void trust_certificate(const std::string& host, const std::string& pem) override {
    GError* error = nullptr;
    auto certificate =
        GRef<GTlsCertificate>::adopt(g_tls_certificate_new_from_pem(pem.c_str(), -1, &error));
    if (!certificate) {
      g_clear_error(&error);
      return;
    }
    webkit_web_context_allow_tls_certificate_for_host(context_.get(), certificate.get(),
                                                      host.c_str());
  }

  void on_network_change(std::function<void()> changed) override {
    if (network_listeners_.empty()) {
      signals_.connect(g_network_monitor_get_default(), "network-changed",
                       G_CALLBACK(on_network_changed), this);
    }
    network_listeners_.push_back(std::move(changed));
  }

 private:
  // The same directories, and the same cookie file, as the views have always used, so that
  // users stay signed in across updates.
  GRef<WebKitWebsiteDataManager> make_data_manager() const {
    if (!setup_.data_dir || !setup_.cache_dir ||
        g_mkdir_with_parents(setup_.data_dir->c_str(), 0700) != 0) {
      return GRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
    }
    auto data = GRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", setup_.data_dir->c_str(), "base-cache-directory",
        setup_.cache_dir->c_str(), nullptr));
    // Cookies otherwise live in memory only, and users would sign in again at every start.
    const auto cookies = *setup_.data_dir / "cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return data;
  }

  static void on_network_changed(GNetworkMonitor*, gboolean, gpointer data) {
    for (const auto& listener : static_cast<GtkEngine*>(data)->network_listeners_) listener();
  }

  // Each new web process is told the remembered answers, so that a page reads them
  // (Notification.permission) before it asks.
  static void on_initialize_notification_permissions(WebKitWebContext* context, gpointer data) {
    const auto known = static_cast<GtkEngine*>(data)->setup_.notification_origins();
    GList* allowed = origin_list(known.allowed);
    GList* denied = origin_list(known.denied);
    webkit_web_context_initialize_notification_permissions(context, allowed, denied);
    free_origin_list(allowed);
    free_origin_list(denied);
  }

  EngineSetup setup_;
  GRef<WebKitWebContext> context_;
  Downloads downloads_;
  std::vector<std::function<void()>> network_listeners_;
  // Last: its handlers go before anything they use.
  Signals signals_;
};

}  // namespace

void Engine::name_process(const std::string& identifier) {
  if (!identifier.empty()) g_set_prgname(identifier.c_str());
}

std::unique_ptr<Engine> Engine::start(EngineSetup setup) {
  return std::make_unique<GtkEngine>(std::move(setup));
}

}  // namespace kivo::shell::engine
