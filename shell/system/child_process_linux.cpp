/*
 * Starts children on Linux with pipe2, _Fork and close_range; descriptor_limit matters only where
 * close_range fails, as the bound of the loop that closes descriptors one by one.
 */
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "shell/system/child_process.h"

namespace kivo::shell::system {
namespace {

void close_range_or_each(unsigned first, unsigned last, int limit) {
  // With `keep` equal to 3 the lower range would be 3 to 2, which is empty.
  if (first > last) return;
  if (::close_range(first, last, 0) == 0) return;
  // Kernels before 5.9 lack close_range: try every number up to the limit.
  const unsigned end = std::min(last, static_cast<unsigned>(limit - 1));
  for (unsigned fd = first; fd <= end; ++fd) ::close(static_cast<int>(fd));
}

}  // namespace

std::expected<std::array<int, 2>, int> close_on_exec_pipe() {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) return std::unexpected(errno);
  return fds;
}

int descriptor_limit() {
  rlimit limit{};
  // An unknown or unlimited bound is replaced by a finite one, so that the loop over descriptors
  // ends.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, INT_MAX));
}

pid_t fork_for_exec() { return ::_Fork(); }

void close_inherited_descriptors(int keep, int limit) {
  constexpr unsigned first = 3;
  if (keep < static_cast<int>(first)) {
    close_range_or_each(first, ~0U, limit);
    return;
  }
  // Both ranges are inclusive: with `keep` at 7, this closes 3 to 6 and the next call 8 upwards.
  close_range_or_each(first, static_cast<unsigned>(keep) - 1, limit);
  close_range_or_each(static_cast<unsigned>(keep) + 1, ~0U, limit);
}

}  // namespace kivo::shell::system
