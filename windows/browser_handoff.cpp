#include "windows/browser_handoff.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "app/server_address.h"
#include "app/settings.h"

extern char** environ;

namespace kivo::windows {

std::expected<void, std::string> open_external(std::string_view text) {
  auto address = app::normalize_url(text);
  if (!address) return std::unexpected(address.error());
  return open_url(*address);
}

std::expected<void, std::string> open_url(std::string_view address) {
  std::string program(system_opener);
  std::string argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ))
    return std::unexpected("No se pudo abrir el navegador: " + app::os_error_description(error));
  // The opener's outcome is never looked at; the waiter only keeps it from lingering as a zombie.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return {};
}

}  // namespace kivo::windows
