#include "shell/system/opener.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "shell/platform.h"
#include "shell/system/child_process.h"

extern char** environ;

namespace kivo::shell::system {
namespace {

// Everything the children use, made before forking: a child of this multithreaded process may
// only make async-signal-safe calls, so it allocates nothing and only reads these.
struct Launch {
  std::vector<std::string> candidates;  // the opener's possible paths, in search order
  std::string name;
  std::string argument;
  std::vector<char*> argv;  // name, argument
  std::string shell = "/bin/sh";
  std::vector<char*> shell_argv;  // shell, candidate (set in the child), argument
  char** envp = environ;
  int limit = 0;
};

// The paths to try for a program name, as execvp searches them.
std::vector<std::string> search_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return {name};
  const char* path = ::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/bin:/usr/bin";
  std::vector<std::string> candidates;
  std::size_t start = 0;
  while (true) {
    const auto end = dirs.find(':', start);
    const auto dir = dirs.substr(start, end == std::string::npos ? end : end - start);
    candidates.push_back(dir.empty() ? name : dir + "/" + name);  // empty: the working directory
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return candidates;
}

// Errors after which execvp goes on to the next directory of the search path.
bool try_next(int error_number) {
  switch (error_number) {
    case EACCES:
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
    case ENODEV:
    case ETIMEDOUT:
      return true;
    default:
      return false;
  }
}

void report(int pipe, int error_number) {
  while (::write(pipe, &error_number, sizeof error_number) < 0 && errno == EINTR) {
  }
}

// The opener's process: nothing of the program's signal set-up or descriptors goes with it.
// Async-signal-safe calls only.
[[noreturn]] void become_opener(Launch& launch, int error_pipe) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  close_inherited_descriptors(error_pipe, launch.limit);

  bool denied = false;
  int error_number = ENOENT;
  for (auto& candidate : launch.candidates) {
    ::execve(candidate.c_str(), launch.argv.data(), launch.envp);
    error_number = errno;
    if (error_number == ENOEXEC) {
      // A script without a "#!" line runs through the shell, as execvp does.
      launch.shell_argv[1] = candidate.data();
      ::execve(launch.shell.c_str(), launch.shell_argv.data(), launch.envp);
      error_number = errno;
    }
    if (error_number == EACCES) denied = true;
    if (!try_next(error_number)) break;
  }
  // Like execvp: a refused candidate is what is reported when no candidate could be run.
  report(error_pipe, (try_next(error_number) && denied) ? EACCES : error_number);
  ::_exit(127);
}

}  // namespace

// A double fork: the opener becomes a child of the system's reaper, so the program neither waits
// for it nor keeps a thread per child, and no zombie is left behind. The intermediate child ends
// at once and is reaped here. A close-on-exec pipe tells whether the opener started: it reaches
// end-of-file at the exec, or carries the errno of the failure.
std::expected<void, int> start_opener(std::string_view address) {
  // The argument list is NUL-terminated C strings: a NUL would cut the address short.
  if (address.find('\0') != std::string_view::npos) return std::unexpected(EINVAL);

  Launch launch;
  launch.name = opener_program(this_platform);
  launch.argument = address;
  launch.candidates = search_path(launch.name);
  launch.argv = {launch.name.data(), launch.argument.data(), nullptr};
  launch.shell_argv = {launch.shell.data(), nullptr, launch.argument.data(), nullptr};
  launch.limit = descriptor_limit();

  auto pipe = close_on_exec_pipe();
  if (!pipe) return std::unexpected(pipe.error());
  const auto [read_end, write_end] = *pipe;

  // No handler of the program may run in the children before their dispositions are reset.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t child = fork_for_exec();
  if (child == 0) {
    ::close(read_end);
    const pid_t opener = fork_for_exec();
    if (opener == 0) become_opener(launch, write_end);
    if (opener < 0) report(write_end, errno);
    ::_exit(0);
  }
  const int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(write_end);
  if (child < 0) {
    ::close(read_end);
    return std::unexpected(fork_error);
  }
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }

  int reported = 0;
  std::size_t got = 0;
  while (got < sizeof reported) {
    const ssize_t n =
        ::read(read_end, reinterpret_cast<char*>(&reported) + got, sizeof reported - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(read_end);
  if (got == sizeof reported) return std::unexpected(reported);
  return {};
}

}  // namespace kivo::shell::system
