#include "shell/opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "shell/platform.h"

extern char** environ;

namespace kivo::shell {

std::expected<void, int> start_opener(std::string_view address) {
  std::string program(opener_program(this_platform));
  std::string argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ)) {
    return std::unexpected(error);
  }
  // The opener's outcome is never looked at; the waiter only keeps it from lingering as a zombie.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return {};
}

}  // namespace kivo::shell
