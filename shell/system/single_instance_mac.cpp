// On macOS the system keeps one instance of an application and brings it to the front when it is
// opened again (wx hears it as a reopen); the profile's lock still guards a copy started by other
// means, which then simply ends.
#include <utility>

#include "shell/system/profile_lock.h"
#include "shell/system/single_instance.h"

namespace kivo::shell::system {

namespace {

class MacInstance final : public SingleInstance {
 public:
  explicit MacInstance(ProfileLock lock) : lock_(std::move(lock)) {}
  bool handed_over() const override { return !lock_.held(); }
  void on_activate(std::function<void()>) override {}

 private:
  ProfileLock lock_;
};

}  // namespace

std::expected<std::unique_ptr<SingleInstance>, std::string> SingleInstance::claim(
    const std::string&, const std::filesystem::path& profile) {
  auto lock = ProfileLock::open(profile);
  if (!lock) return std::unexpected(lock.error());
  return std::make_unique<MacInstance>(std::move(*lock));
}

}  // namespace kivo::shell::system
