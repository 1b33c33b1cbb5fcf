#include "windows/server_switching.h"

#include "server/server_address.h"
#include "server/settings.h"
#include "windows/connection_windows.h"
#include "windows/main_window.h"

namespace kivo::windows {

std::expected<std::string, std::string> save_server(shell::App& app, std::string_view text) {
  auto address = server::normalize_url(text);
  if (!address) return address;
  if (auto stored = server::store_server(app, *address); !stored)
    return std::unexpected(stored.error());
  // Stored before any window changes: a failure below still leaves the address for next start.
  if (auto shown = windows::create_main(app, *address); !shown)
    return std::unexpected(shown.error());
  // The main window exists by now, so closing these never leaves the application windowless.
  for (auto label : {windows::onboarding_label, windows::settings_label})
    if (auto* window = app.window(label)) window->request_close();
  return address;
}

}  // namespace kivo::windows
