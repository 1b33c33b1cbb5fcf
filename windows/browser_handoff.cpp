#include "windows/browser_handoff.h"

#include "app/server_address.h"
#include "app/settings.h"
#include "shell/opener.h"

namespace kivo::windows {

std::expected<void, std::string> open_external(std::string_view text) {
  auto address = app::normalize_url(text);
  if (!address) return std::unexpected(address.error());
  return open_url(*address);
}

std::expected<void, std::string> open_url(std::string_view address) {
  if (auto started = shell::start_opener(address); !started) {
    return std::unexpected("No se pudo abrir el navegador: " +
                           app::os_error_description(started.error()));
  }
  return {};
}

}  // namespace kivo::windows
