#include "app/startup.h"

#include "commands/page_commands.h"
#include "server/settings.h"
#include "windows/application_menu.h"
#include "windows/connection_windows.h"
#include "windows/main_window.h"

namespace kivo::app {

void setup(shell::App& app) {
  // Nothing here is shown to the user: without a menu or a usable address the app still opens.
  (void)windows::build_menu(app);
  if (auto address = server::read_server(app)) {
    if (windows::create_main(app, *address)) return;
  }
  (void)windows::create_onboarding(app);
}

shell::Builder make_builder() {
  shell::Builder builder;
  builder.page_calls = commands::handle_page_call;
  builder.setup = setup;
  builder.menu_handlers.push_back(windows::handle_menu_event);
  return builder;
}

}  // namespace kivo::app
