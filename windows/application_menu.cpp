/*
 * Describes the application menu and carries out its own items. application_menu() gives those
 * items ids, and handle_menu_event() compares incoming events with the same strings, so an id has
 * to be changed in both places. Standard items such as copy and quit have no id here and no branch
 * in the handler.
 */
#include "windows/application_menu.h"

#include "server/settings.h"
#include "shell/bridge/script_json.h"
#include "windows/browser_handoff.h"
#include "windows/connection_windows.h"
#include "windows/main_window.h"

namespace kivo::windows {
namespace {

using Kind = shell::MenuItem::Kind;

shell::MenuItem own(std::string id, std::string text) {
  return {.kind = Kind::own, .id = std::move(id), .text = std::move(text)};
}
shell::MenuItem standard(Kind kind, std::string text) {
  return {.kind = kind, .text = std::move(text)};
}
shell::MenuItem separator() { return {.kind = Kind::separator}; }

void show_about(shell::App& app) {
  // The onboarding window stands in when there is no main window; with neither, nothing is shown.
  auto* window = app.window(main_label);
  if (!window) window = app.window(onboarding_label);
  if (!window) return;
  const std::string message =
      "KIVO Desktop " + app.package_info().version + "\n\u00A9 2026 Marelo Works";
  // The message holds a line break, which a quoted JavaScript string cannot contain as it is, so
  // script_literal prepares it before it is placed in the script.
  window->eval("alert(" + shell::bridge::script_literal(message) + ");");
}

}  // namespace

shell::Menu application_menu() {
  return {{
      {.title = "KIVO",
       .items = {own("change", "Cambiar servidor\u2026"), own("reload", "Recargar"),
                 own("open", "Abrir en el navegador"), separator(), own("about", "Acerca de KIVO"),
                 separator(), standard(Kind::quit, "Salir")}},
      {.title = "Editar",
       .items = {standard(Kind::undo, "Deshacer"), standard(Kind::redo, "Rehacer"), separator(),
                 standard(Kind::cut, "Cortar"), standard(Kind::copy, "Copiar"),
                 standard(Kind::paste, "Pegar"), standard(Kind::select_all, "Seleccionar todo")}},
  }};
}

std::expected<void, std::string> build_menu(shell::App& app) {
  return app.set_menu(application_menu());
}

void handle_menu_event(shell::App& app, const shell::MenuEvent& event) {
  if (event.id == "change") {
    (void)open_settings_window(app);
  } else if (event.id == "reload") {
    if (auto* window = app.window(main_label)) window->eval("window.location.reload()");
  } else if (event.id == "open") {
    // Goes straight to open_url, without the normalising step that open_external applies to typed
    // text.
    if (auto address = server::read_server(app)) (void)open_url(*address);
  } else if (event.id == "about") {
    show_about(app);
  }
}

}  // namespace kivo::windows
