// The WebKitGTK engine: one web context with the website data of the application, our scheme, the
// downloads, the remembered notification answers, the certificates trusted by the user, the
// memory its pages may take, and the network monitor.
#include "shell/engine/engine_gtk.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/engine/downloads_gtk.h"
#include "shell/engine/view_gtk.h"
#include "shell/rules/page_memory.h"
#include "shell/rules/preferred_languages.h"

namespace kivo::shell::engine {

namespace {

// Where the context keeps the fingerprints of the certificates it was told to trust, by host.
constexpr const char* trusted_key = "kivo-trusted-certificates";
using TrustedFingerprints = std::map<std::string, std::string, std::less<>>;

// How long a probe may take to connect before the server counts as still away.
constexpr guint probe_timeout_seconds = 4;

// Tests set a small limit to see a page ended for its memory without taking the machine's.
constexpr const char* memory_limit_variable = "KIVO_TEST_PAGE_MEMORY_LIMIT_MB";

std::uint64_t machine_memory_mb() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) /
         (std::uint64_t{1024} * 1024);
}

rules::PageMemoryLimits page_memory_limits() {
  auto limits = rules::page_memory_limits(machine_memory_mb());
  if (const char* test = g_getenv(memory_limit_variable)) {
    const std::string_view text(test);
    std::uint64_t limit = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), limit).ec == std::errc{} &&
        limit > 0) {
      limits.limit_mb = limit;
    }
  }
  return limits;
}

WebKitMemoryPressureSettings* memory_pressure_settings() {
  const auto limits = page_memory_limits();
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, static_cast<guint>(limits.limit_mb));
  webkit_memory_pressure_settings_set_conservative_threshold(settings, limits.conservative);
  webkit_memory_pressure_settings_set_strict_threshold(settings, limits.strict);
  webkit_memory_pressure_settings_set_kill_threshold(settings, limits.kill);
  webkit_memory_pressure_settings_set_poll_interval(settings, limits.poll_seconds);
  return settings;
}

GRef<WebKitWebContext> make_context(WebKitWebsiteDataManager* data) {
  WebKitMemoryPressureSettings* memory = memory_pressure_settings();
  auto context = GRef<WebKitWebContext>::adopt(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      "memory-pressure-settings", memory, nullptr)));
  webkit_memory_pressure_settings_free(memory);
  return context;
}

struct Probe {
  std::function<void(bool)> answered;
};

void on_probe_connected(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
  GSocketConnection* connection =
      g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(source), result, nullptr);
  const bool reachable = connection != nullptr;
  if (connection != nullptr) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  }
  probe->answered(reachable);
}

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
  list.reserve(tags.size() + 1);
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
        context_(make_context(make_data_manager().get())),
        downloads_(context_.get()) {
    g_object_set_data(G_OBJECT(context_.get()), trusted_key, &trusted_);
    register_app_scheme(context_.get(), setup_.assets);
    prefer_desktop_languages(context_.get());
    if (setup_.notification_origins) {
      signals_.connect(context_.get(), "initialize-notification-permissions",
                       G_CALLBACK(on_initialize_notification_permissions), this);
    }
  }
  GtkEngine(const GtkEngine&) = delete;
  GtkEngine& operator=(const GtkEngine&) = delete;
  ~GtkEngine() override {
    // Views that outlive the engine find no fingerprints rather than freed ones.
    g_object_set_data(G_OBJECT(context_.get()), trusted_key, nullptr);
  }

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
    trusted_.insert_or_assign(host, certificate_sha256(certificate.get()));
  }

  void on_network_change(std::function<void()> changed) override {
    if (network_listeners_.empty()) {
      signals_.connect(g_network_monitor_get_default(), "network-changed",
                       G_CALLBACK(on_network_changed), this);
    }
    network_listeners_.push_back(std::move(changed));
  }

  void probe(const std::string& url, std::function<void(bool reachable)> answered) override {
    auto client = GRef<GSocketClient>::adopt(g_socket_client_new());
    g_socket_client_set_timeout(client.get(), probe_timeout_seconds);
    const guint16 default_port = g_str_has_prefix(url.c_str(), "https:") ? 443 : 80;
    // The pending connection holds the client until it ends.
    g_socket_client_connect_to_uri_async(client.get(), url.c_str(), default_port, nullptr,
                                         on_probe_connected, new Probe{std::move(answered)});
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
  TrustedFingerprints trusted_;
  GRef<WebKitWebContext> context_;
  Downloads downloads_;
  std::vector<std::function<void()>> network_listeners_;
  // Last: its handlers go before anything they use.
  Signals signals_;
};

}  // namespace

std::string trusted_fingerprint(WebKitWebContext* context, const std::string& host) {
  const auto* trusted =
      static_cast<const TrustedFingerprints*>(g_object_get_data(G_OBJECT(context), trusted_key));
  if (trusted == nullptr) return {};
  const auto it = trusted->find(host);
  return it != trusted->end() ? it->second : std::string();
}

void Engine::name_process(const std::string& identifier) {
  if (!identifier.empty()) g_set_prgname(identifier.c_str());
}

std::unique_ptr<Engine> Engine::start(EngineSetup setup) {
  return std::make_unique<GtkEngine>(std::move(setup));
}

}  // namespace kivo::shell::engine
