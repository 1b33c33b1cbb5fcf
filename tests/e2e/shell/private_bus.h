// A private session bus for one test process, with nothing started on demand, and optionally the
// desktop's secret service on it (gnome-keyring, its login keyring created and unlocked), so that
// what the application keeps there can be looked at and nothing reaches the user's own keyring.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivo::e2e {

class PrivateBus {
 public:
  enum class Secrets { none, keyring };
  // Starts the bus (and the keyring) with their files in `dir` and points this process at them:
  // DBUS_SESSION_BUS_ADDRESS, and XDG_RUNTIME_DIR for the keyring's own socket.
  static std::expected<std::unique_ptr<PrivateBus>, std::string> start(
      const std::filesystem::path& dir, Secrets secrets);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }
  // What the secret service holds for these attributes (secret-tool lookup); nothing when none.
  std::optional<std::string> lookup(const std::vector<std::string>& attributes) const;

 private:
  PrivateBus() = default;
  std::vector<pid_t> processes_;
  std::string address_;
};

}  // namespace kivo::e2e
