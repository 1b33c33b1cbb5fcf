/*
 * Takes a profile for this process by creating its directory and lock file and trying an exclusive
 * flock on it without waiting. The resulting object owns the descriptor, and closing that in the
 * destructor gives up the lock.
 */
#include "shell/system/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kivo::shell::system {

std::expected<ProfileLock, std::string> ProfileLock::open(const std::filesystem::path& profile) {
  std::error_code error;
  // The error is left unread: without the directory the open below fails, and its errno makes the
  // message.
  std::filesystem::create_directories(profile, error);
  const auto path = profile / profile_lock_file;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected("No se puede abrir «" + path.string() + "»: " + std::strerror(errno));
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return ProfileLock(fd, true);
  // Kept before close, which may overwrite errno.
  const int reason = errno;
  if (reason == EWOULDBLOCK) return ProfileLock(fd, false);
  ::close(fd);
  return std::unexpected("No se puede bloquear «" + path.string() + "»: " + std::strerror(reason));
}

// The source is left with -1, so one destructor closes the descriptor.
ProfileLock::ProfileLock(ProfileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), held_(std::exchange(other.held_, false)) {}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kivo::shell::system
