#include "shell/store/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>

namespace kivo::shell::store {
namespace {

// The temporary files of one target: ".<name>.<pid>.<attempt>.tmp".
std::string temporary_prefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".";
}
constexpr std::string_view temporary_suffix = ".tmp";

// The pid in a temporary file's name, when the name is one of ours for this target.
std::optional<pid_t> temporary_owner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(temporary_suffix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  name.remove_suffix(temporary_suffix.size());
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto attempt = name.substr(dot + 1);
  if (attempt.empty() || attempt.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  pid_t pid = 0;
  const auto digits = name.substr(0, dot);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  return pid;
}

// A write killed half-way leaves its temporary file behind; it belongs to nobody once its
// process is gone. Files of running processes (and of processes we cannot see) are left alone.
void remove_abandoned_temporaries(const std::filesystem::path& target) {
  const auto prefix = temporary_prefix(target);
  std::error_code ec;
  std::filesystem::directory_iterator it(target.parent_path(), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto name = it->path().filename().string();
    const auto owner = temporary_owner(name, prefix);
    if (owner && ::kill(*owner, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}

// Where a write to `path` really goes: the final target of a chain of symbolic links when that
// is a regular file or nothing yet, otherwise the path itself. So a link never leads the save to
// replace a directory, a device or a pipe elsewhere.
std::expected<std::filesystem::path, int> final_target(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno == ENOENT) return current;
      return std::unexpected(errno);
    }
    if (S_ISREG(st.st_mode)) return current;
    if (!S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    auto next = std::filesystem::read_symlink(current, ec);
    if (ec) return std::unexpected(ec.value());
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return std::unexpected(ELOOP);
}

// Creates a file next to the target that nobody else uses, with the target's permission bits
// when it exists (0600 until they are set, never wider than either) and otherwise `new_file_mode`
// less the umask.
std::expected<std::pair<int, std::filesystem::path>, int> create_temporary_beside(
    const std::filesystem::path& target, mode_t new_file_mode) {
  struct stat existing {};
  const bool keep_mode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    auto path =
        target.parent_path() / (temporary_prefix(target) + std::to_string(::getpid()) + "." +
                                std::to_string(attempt) + std::string(temporary_suffix));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          keep_mode ? 0600 : new_file_mode);
    if (fd >= 0) {
      if (keep_mode && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return std::unexpected(error);
      }
      return std::pair{fd, std::move(path)};
    }
    if (errno != EEXIST) return std::unexpected(errno);
  }
  return std::unexpected(EEXIST);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path) {
  // The type is checked before opening, and the open never waits (for a writer on a named pipe,
  // say), in case the file is swapped in between; fstat then decides.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
    std::string buffer;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, chunk, sizeof chunk)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
    }
    if (n == 0) text = std::move(buffer);
  }
  ::close(fd);
  return text;
}

std::expected<void, int> replace_file(const std::filesystem::path& path, std::string_view bytes,
                                      mode_t new_file_mode) {
  auto target = final_target(path);
  if (!target) return std::unexpected(target.error());
  remove_abandoned_temporaries(*target);
  auto temporary = create_temporary_beside(*target, new_file_mode);
  if (!temporary) return std::unexpected(temporary.error());
  auto [fd, temp_path] = std::move(*temporary);
  int error = 0;
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp_path.c_str(), target->c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp_path.c_str());
    return std::unexpected(error);
  }
  // Make the rename itself durable; a failure here no longer endangers the old content.
  const int dir = ::open(target->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace kivo::shell::store
