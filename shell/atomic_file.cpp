/*
 * Replaces a file by way of a temporary one: write, fsync, close, then rename, each step run only
 * if the earlier ones succeeded, except that close always runs. The order matters, because
 * renaming before the flush could leave the new name on incomplete data after a crash.
 */
#include "shell/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kivo::shell::native {

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal can interrupt write before any byte is taken, so that case is retried. A short
    // write falls through and the loop sends the rest.
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::expected<void, int> replace_file_atomically(const std::filesystem::path& target,
                                                 std::string_view bytes) {
  int fd = -1;
  std::filesystem::path temporary;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = target.parent_path() /
                ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                 std::to_string(attempt) + ".tmp");
    // O_EXCL refuses a name that already exists, so a leftover file is never overwritten; the next
    // attempt number is tried instead.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return std::unexpected(errno);
  }
  if (fd < 0) return std::unexpected(EEXIST);
  int error = 0;
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return std::unexpected(error);
  }
  // Makes the rename itself durable; a failure here no longer endangers the old content.
  if (const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace kivo::shell::native
