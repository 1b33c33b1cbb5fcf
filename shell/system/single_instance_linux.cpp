// One instance per user on a Linux desktop: the application's unique name on the session bus
// (GApplication), and the profile's lock file with a socket beside it for a process that sees no
// bus, or another one. Calls arrive through GLib's main loop, which wx runs.
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/un.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "shell/system/profile_lock.h"
#include "shell/system/single_instance.h"

namespace kivo::shell::system {

namespace {

constexpr std::string_view socket_file = "instance.socket";
constexpr guint hand_over_timeout_seconds = 5;

// Whether a session bus is there to ask; never started for us (autolaunch) when it is not.
bool session_bus_present() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return true;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  return runtime != nullptr && *runtime != '\0' &&
         std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

bool fits_a_socket_address(const std::filesystem::path& path) {
  return path.native().size() < sizeof(sockaddr_un::sun_path);
}

// Asks the process that holds the profile to come forward, through its socket. A process that
// does not answer in time is left alone.
void call_forward(const std::filesystem::path& socket) {
  if (!fits_a_socket_address(socket)) return;
  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_timeout(client, hand_over_timeout_seconds);
  GSocketAddress* address = g_unix_socket_address_new(socket.c_str());
  GSocketConnection* connection =
      g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
  if (connection != nullptr) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  }
  g_object_unref(address);
  g_object_unref(client);
}

class LinuxInstance final : public SingleInstance {
 public:
  LinuxInstance() = default;
  ~LinuxInstance() override {
    if (service_ != nullptr) {
      g_socket_service_stop(service_);
      g_socket_listener_close(G_SOCKET_LISTENER(service_));
      g_object_unref(service_);
      std::error_code ignored;
      std::filesystem::remove(socket_, ignored);
    }
    if (application_ != nullptr) {
      g_signal_handler_disconnect(application_, activate_handler_);
      g_object_unref(application_);
    }
  }
  LinuxInstance(const LinuxInstance&) = delete;
  LinuxInstance& operator=(const LinuxInstance&) = delete;

  bool handed_over() const override { return handed_over_; }

  void on_activate(std::function<void()> activated) override {
    activated_ = std::move(activated);
    if (std::exchange(pending_, false) && activated_) activated_();
  }

  // The unique name on the session bus: false when there is no bus to register on.
  bool register_name(const std::string& identifier) {
    if (!session_bus_present() || !g_application_id_is_valid(identifier.c_str())) return false;
    application_ = g_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    activate_handler_ =
        g_signal_connect(application_, "activate", G_CALLBACK(on_application_activate), this);
    GError* error = nullptr;
    if (!g_application_register(application_, nullptr, &error)) {
      g_clear_error(&error);
      return false;
    }
    if (g_application_get_is_remote(application_)) {
      // The call goes out before this process ends.
      g_application_activate(application_);
      if (GDBusConnection* bus = g_application_get_dbus_connection(application_)) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      }
      handed_over_ = true;
    }
    return true;
  }

  void take_profile(ProfileLock lock, const std::filesystem::path& profile) {
    lock_.emplace(std::move(lock));
    socket_ = profile / socket_file;
    if (!fits_a_socket_address(socket_)) return;
    // Whatever socket is there was left by a process that ended without removing it.
    std::error_code ignored;
    std::filesystem::remove(socket_, ignored);
    service_ = g_socket_service_new();
    GSocketAddress* address = g_unix_socket_address_new(socket_.c_str());
    const bool listening =
        g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
    g_object_unref(address);
    if (!listening) {
      g_object_unref(service_);
      service_ = nullptr;
      return;
    }
    g_signal_connect(service_, "incoming", G_CALLBACK(on_incoming), this);
    g_socket_service_start(service_);
  }

  void hand_over(const std::filesystem::path& profile) {
    call_forward(profile / socket_file);
    handed_over_ = true;
  }

 private:
  void activate() {
    if (activated_) {
      activated_();
    } else {
      pending_ = true;
    }
  }

  static void on_application_activate(GApplication*, gpointer data) {
    static_cast<LinuxInstance*>(data)->activate();
  }

  static gboolean on_incoming(GSocketService*, GSocketConnection*, GObject*, gpointer data) {
    static_cast<LinuxInstance*>(data)->activate();
    return FALSE;  // the connection carries nothing more: closed when it goes
  }

  GApplication* application_ = nullptr;
  gulong activate_handler_ = 0;
  std::optional<ProfileLock> lock_;
  std::filesystem::path socket_;
  GSocketService* service_ = nullptr;
  std::function<void()> activated_;
  bool pending_ = false;
  bool handed_over_ = false;
};

}  // namespace

std::expected<std::unique_ptr<SingleInstance>, std::string> SingleInstance::claim(
    const std::string& identifier, const std::filesystem::path& profile) {
  auto instance = std::make_unique<LinuxInstance>();
  instance->register_name(identifier);
  if (instance->handed_over()) return instance;
  // First on this bus, or no bus: the profile's lock decides, whatever bus the other one sees.
  auto lock = ProfileLock::open(profile);
  if (!lock) return std::unexpected(lock.error());
  if (lock->held()) {
    instance->take_profile(std::move(*lock), profile);
  } else {
    instance->hand_over(profile);
  }
  return instance;
}

}  // namespace kivo::shell::system
