#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "shell/system/child_process.h"

namespace kivo::shell::system {

// macOS has no pipe2: the flag is set right after creation. A process that another thread forks
// in that instant would hold the write end, and open_url would wait for that process to end.
std::expected<std::array<int, 2>, int> close_on_exec_pipe() {
  std::array<int, 2> fds{};
  if (::pipe(fds.data()) != 0) return std::unexpected(errno);
  for (const int fd : fds) {
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
      const int error = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      return std::unexpected(error);
    }
  }
  return fds;
}

int descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return OPEN_MAX;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

pid_t fork_for_exec() { return ::fork(); }

// No close_range here: every number up to the limit is tried.
void close_inherited_descriptors(int keep, int limit) {
  for (int fd = 3; fd < limit; ++fd) {
    if (fd != keep) ::close(fd);
  }
}

}  // namespace kivo::shell::system
