// The lock that keeps a profile to one process: an exclusive flock on a file in it, held for as
// long as the process runs (the system releases it when the process ends, however it ends).
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace kivo::shell::system {

class ProfileLock {
 public:
  // A lock that is not held() when another process has the profile.
  static std::expected<ProfileLock, std::string> open(const std::filesystem::path& profile);
  ProfileLock(ProfileLock&& other) noexcept;
  ProfileLock& operator=(ProfileLock&&) = delete;
  ~ProfileLock();

  bool held() const { return held_; }

 private:
  ProfileLock(int fd, bool held) : fd_(fd), held_(held) {}
  int fd_ = -1;
  bool held_ = false;
};

inline constexpr std::string_view profile_lock_file = "instance.lock";

}  // namespace kivo::shell::system
