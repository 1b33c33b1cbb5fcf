/*
 * Hands an address to the system's opener. open_external() normalises typed text first and passes
 * on that step's error unchanged, while open_url() starts the opener with the address as given and
 * puts the system's error description into its own message.
 */
#include "windows/browser_handoff.h"

#include "server/server_address.h"
#include "server/settings.h"
#include "shell/system/opener.h"

namespace kivo::windows {

std::expected<void, std::string> open_external(std::string_view text) {
  auto address = server::normalize_url(text);
  if (!address) return std::unexpected(address.error());
  return open_url(*address);
}

std::expected<void, std::string> open_url(std::string_view address) {
  if (auto started = shell::system::start_opener(address); !started) {
    return std::unexpected("No se pudo abrir el navegador: " +
                           server::os_error_description(started.error()));
  }
  return {};
}

}  // namespace kivo::windows
