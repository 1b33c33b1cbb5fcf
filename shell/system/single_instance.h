// One running instance per user: a second launch hands over to the first, which comes to the
// front, and two processes never share one profile (cookies, site data). On Linux through the
// desktop's own mechanism, a unique application name on the session bus, with a lock file in the
// profile (and a socket beside it to be called forward) where no bus is there; on macOS the system
// already keeps one instance of an application, and the lock file guards the profile.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kivo::shell::system {

class SingleInstance {
 public:
  // Claims `profile` (created when missing) for this process, or finds the process that has it
  // and asks it to come to the front: then handed_over() holds and this process should end.
  static std::expected<std::unique_ptr<SingleInstance>, std::string> claim(
      const std::string& identifier, const std::filesystem::path& profile);

  virtual bool handed_over() const = 0;
  // Called from the main loop whenever a later launch asks to come to the front; a request that
  // came before this was set is delivered now.
  virtual void on_activate(std::function<void()> activated) = 0;
  virtual ~SingleInstance() = default;
};

}  // namespace kivo::shell::system
