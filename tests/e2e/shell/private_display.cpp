/*
 * Runs an Xvfb of its own for the test process and points DISPLAY at it. The server picks a free
 * display number and writes it to a pipe once it is ready, so reading that number is also the wait
 * for startup. The object owns the server process and ends it on destruction.
 */
#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "shell/testing/testing.h"

namespace kivo::e2e {

std::expected<PrivateDisplay, std::string> PrivateDisplay::start() {
  int ready[2];
  if (pipe(ready) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  const pid_t pid = fork();
  if (pid < 0) return std::unexpected(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    // Xvfb goes when the test process goes, even when it crashes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(ready[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only if exec fails; _exit skips the exit handlers and buffered output copied from
    // the parent.
    _exit(127);
  }
  // With the parent's write end closed, a child that dies early ends the pipe, and the read below
  // returns 0 instead of waiting out the timeout.
  close(ready[1]);
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  const auto timeout = static_cast<int>(shell::testing::scaled(std::chrono::seconds(15)).count());
  while (number.find('\n') == std::string::npos && poll(&wait, 1, timeout) > 0) {
    char buffer[16];
    const ssize_t got = read(ready[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(ready[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::unexpected("Xvfb did not start (is it installed?)");
  }
  // The number "99\n", for example, becomes ":99".
  PrivateDisplay display(pid, ":" + number);
  setenv("DISPLAY", display.name_.c_str(), 1);
  return display;
}

PrivateDisplay::PrivateDisplay(PrivateDisplay&& other) noexcept
    : pid_(other.pid_), name_(std::move(other.name_)) {
  // `start` moves its local into the result; without this the local's destructor would stop the
  // server just started.
  other.pid_ = -1;
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace kivo::e2e
