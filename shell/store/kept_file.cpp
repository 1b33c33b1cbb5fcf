#include "shell/store/kept_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <system_error>
#include <thread>
#include <utility>

#include "shell/store/atomic_file.h"
#include "shell/store/no_replace_rename.h"

namespace kivo::shell::store {

namespace {

// Another instance holds the lock only while it writes a few kilobytes; past this, something is
// wrong with it, and the save fails rather than freeze the window.
constexpr auto longest_wait_for_lock = std::chrono::seconds(5);
constexpr auto lock_poll = std::chrono::milliseconds(10);

// An advisory lock on a folder, held while it lives. Where the file system has no such locks
// (some network shares), the update goes on without one, as before.
class FolderLock {
 public:
  static std::expected<FolderLock, int> take(const std::filesystem::path& folder) {
    FolderLock lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.fd_ < 0) return lock;
    const auto deadline = std::chrono::steady_clock::now() + longest_wait_for_lock;
    while (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return lock;
      if (std::chrono::steady_clock::now() > deadline) return std::unexpected(EWOULDBLOCK);
      std::this_thread::sleep_for(lock_poll);
    }
    return lock;
  }
  FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FolderLock& operator=(FolderLock&&) = delete;
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

KeptText damaged() { return {.state = KeptText::State::damaged}; }
KeptText failed(int error) { return {.state = KeptText::State::failed, .error = error}; }

// Errors that say nothing about the file, only about this moment: no reason to set it aside.
bool passing(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == EINTR || error == EAGAIN;
}

// "site-permissions.json.dañado-20250301-101500", "…-101500-1" when that is taken.
std::expected<std::filesystem::path, int> set_aside(const std::filesystem::path& target) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "";
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  }
  const std::string base = target.filename().string() + ".dañado-" + stamp;
  for (unsigned n = 0; n < 100; ++n) {
    auto aside = target.parent_path() / (n == 0 ? base : base + "-" + std::to_string(n));
    const int error = rename_no_replace(target, aside);
    if (error == 0) return aside;
    if (error != EEXIST) return std::unexpected(error);
  }
  return std::unexpected(EEXIST);
}

bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

KeptText read_kept_file(const std::filesystem::path& file, std::size_t limit) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return failed(errno);
  }
  if (S_ISDIR(st.st_mode)) return failed(EISDIR);
  if (!S_ISREG(st.st_mode)) return damaged();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    return passing(errno) ? failed(errno) : damaged();
  }
  KeptText kept = damaged();
  // The file may have been swapped in since the stat: the descriptor decides. One that grows
  // past the limit meanwhile is caught by the reads.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::size_t>(st.st_size) <= limit) {
    std::string text;
    char chunk[8192];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        if (passing(errno)) kept = failed(errno);
        break;
      }
      if (n == 0) {
        kept = {.state = KeptText::State::read, .text = std::move(text)};
        break;
      }
      text.append(chunk, static_cast<std::size_t>(n));
      if (text.size() > limit) break;
    }
  }
  ::close(fd);
  return kept;
}

std::expected<KeptUpdate, int> update_kept_file(const std::filesystem::path& file,
                                                std::size_t limit, const KeptChange& change) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return std::unexpected(ec.value());
  const auto target = write_target(file);
  if (!target) return std::unexpected(target.error());
  const auto lock = FolderLock::take(target->parent_path());
  if (!lock) return std::unexpected(lock.error());

  KeptUpdate update;
  const KeptText kept = read_kept_file(*target, limit);
  if (kept.state == KeptText::State::failed) return std::unexpected(kept.error);
  std::optional<std::string> bytes;
  // An empty file holds nothing to keep: it is simply written anew.
  if (kept.state == KeptText::State::missing ||
      (kept.state == KeptText::State::read && blank(kept.text))) {
    bytes = change(nullptr);
  } else if (kept.state == KeptText::State::read) {
    bytes = change(&kept.text);
  }
  if (!bytes && kept.state != KeptText::State::missing) {
    auto aside = set_aside(*target);
    if (!aside) return std::unexpected(aside.error());
    update.set_aside = std::move(*aside);
    bytes = change(nullptr);
  }
  if (!bytes) return std::unexpected(EINVAL);
  if (auto written = replace_file(*target, *bytes, 0600); !written) {
    return std::unexpected(written.error());
  }
  return update;
}

std::string kept_file_failure(std::string_view failure, int error) {
  return std::string(failure) + ": " + std::generic_category().message(error) +
         ". Valdrá solo hasta que cierres la aplicación.";
}

std::string set_aside_notice(std::string_view what, const std::filesystem::path& set_aside) {
  return "El archivo " + std::string(what) +
         " estaba dañado o no se podía leer: se ha guardado aparte como «" +
         set_aside.filename().string() + "» y se ha empezado uno nuevo.";
}

}  // namespace kivo::shell::store
