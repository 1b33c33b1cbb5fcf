#include "shell/store/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "shell/store/owner_process.h"

namespace kivo::shell::store {
namespace {

// A temporary file's name: ".<target's name>.<pid>.<attempt>.tmp".
constexpr std::string_view temporary_suffix = ".tmp";

std::string temporary_name(const std::filesystem::path& target, unsigned attempt) {
  return "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
         std::to_string(attempt) + std::string(temporary_suffix);
}

struct Temporary {
  std::string_view target;  // the name of the file it was to replace
  pid_t writer;
};

// What the name of one of our temporary files says; nothing for any other name.
std::optional<Temporary> temporary_of(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(temporary_suffix)) return std::nullopt;
  name.remove_prefix(1);
  name.remove_suffix(temporary_suffix.size());
  const auto attempt_dot = name.rfind('.');
  if (attempt_dot == std::string_view::npos) return std::nullopt;
  const auto attempt = name.substr(attempt_dot + 1);
  if (attempt.empty() || attempt.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  name = name.substr(0, attempt_dot);
  const auto pid_dot = name.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;
  const auto writer = pid_in_name(name.substr(pid_dot + 1));
  if (!writer) return std::nullopt;
  return Temporary{name.substr(0, pid_dot), *writer};
}

// A write killed half-way leaves its temporary file behind; it belongs to nobody once its
// process is gone. Files of running processes (and of processes we cannot see) are left alone,
// and only regular files are removed. `target`: only the temporaries of that file's name.
void remove_temporaries(const std::filesystem::path& dir, std::optional<std::string> target) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto name = it->path().filename().string();
    const auto temporary = temporary_of(name);
    if (!temporary || (target && temporary->target != *target)) continue;
    std::error_code type_error;
    if (!process_running(temporary->writer) && it->is_regular_file(type_error) && !type_error) {
      ::unlink(it->path().c_str());
    }
  }
}

}  // namespace

std::expected<std::filesystem::path, int> write_target(const std::filesystem::path& path) {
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

namespace {

// Creates a file next to the target that nobody else uses, with the target's permission bits
// when it exists (0600 until they are set, never wider than either) and otherwise `new_file_mode`
// less the umask. Either way its owner may read and write it: a file we cannot read back would be
// asked for again at every start.
std::expected<std::pair<int, std::filesystem::path>, int> create_temporary_beside(
    const std::filesystem::path& target, mode_t new_file_mode) {
  constexpr mode_t owner_read_write = S_IRUSR | S_IWUSR;
  struct stat existing {};
  const bool keep_mode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    auto path = target.parent_path() / temporary_name(target, attempt);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          keep_mode ? owner_read_write : new_file_mode | owner_read_write);
    if (fd >= 0) {
      // A new file's bits are what the umask left; they change only when the owner lacks some.
      struct stat created {};
      const mode_t had = keep_mode                    ? existing.st_mode & 07777
                         : ::fstat(fd, &created) == 0 ? created.st_mode & 07777
                                                      : 0;
      if ((keep_mode || (had & owner_read_write) != owner_read_write) &&
          ::fchmod(fd, had | owner_read_write) != 0) {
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

void remove_abandoned_temporaries(const std::filesystem::path& dir) {
  remove_temporaries(dir, std::nullopt);
}

std::expected<void, int> replace_file(const std::filesystem::path& path, std::string_view bytes,
                                      mode_t new_file_mode) {
  auto target = write_target(path);
  if (!target) return std::unexpected(target.error());
  remove_temporaries(target->parent_path(), target->filename().string());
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
