/*
 * Both entry points share one helper and differ only in label and title, and the label alone
 * decides whether a window is reused or created.
 */
#include "windows/connection_windows.h"

namespace kivo::windows {
namespace {

std::expected<void, std::string> show_connection_window(shell::App& app, std::string_view label,
                                                        std::string_view title) {
  // An open window ends the call with success, so title, page and sizes apply only on creation; a
  // creation error goes back to the caller.
  if (auto* window = app.window(label)) {
    // Focus only: a page the user has typed into keeps its state.
    window->request_focus();
    return {};
  }
  return app.create_window({
      .label = std::string(label),
      .title = std::string(title),
      .page = shell::Page::packaged("index.html"),
      .inner = {540, 700},
      .min_inner = {440, 620},
      .resizable = false,
      .centered = true,
  });
}

}  // namespace

std::expected<void, std::string> create_onboarding(shell::App& app) {
  return show_connection_window(app, onboarding_label, "KIVO");
}

std::expected<void, std::string> open_settings_window(shell::App& app) {
  return show_connection_window(app, settings_label, "KIVO \u00B7 Cambiar servidor");
}

}  // namespace kivo::windows
