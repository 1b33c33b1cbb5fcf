/*
 * Reads a pid out of a file name and asks the kernel whether it is in use.
 */
#include "shell/store/owner_process.h"

#include <signal.h>

#include <cerrno>
#include <charconv>

namespace kivo::shell::store {

// Signal 0 delivers nothing; EPERM still means that the process exists.
bool process_running(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

std::optional<pid_t> pid_in_name(std::string_view digits) {
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // from_chars accepts "-5" and stops at the x of "12x" without an error; both are refused here.
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace kivo::shell::store
