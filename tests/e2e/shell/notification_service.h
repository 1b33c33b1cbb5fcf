// A private session bus (dbus-daemon) for one test process, with a stand-in desktop notification
// service on it: org.freedesktop.Notifications, answered from a thread of its own so that it
// never waits for the application's event loop. Records every Notify call.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kivo::e2e {

struct Notified {
  std::uint32_t id = 0;
  std::string app_name;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;  // key, label, key, label…
};

class NotificationService {
 public:
  // Starts the bus with its socket in `dir` and the service on it.
  static std::expected<std::unique_ptr<NotificationService>, std::string> start(
      const std::filesystem::path& dir);
  ~NotificationService();
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }
  std::vector<Notified> notified() const;
  // As when the user clicks the notification ("default") or one of its buttons.
  void invoke_action(std::uint32_t id, const std::string& key);

  struct State;

 private:
  NotificationService() = default;
  pid_t daemon_ = -1;
  std::string address_;
  std::shared_ptr<State> state_;
};

}  // namespace kivo::e2e
