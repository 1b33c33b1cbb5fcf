/*
 * Parses the address before looking for a window, so a malformed one returns an error and leaves
 * an open page alone; otherwise it navigates the existing window or creates one.
 */
#include "windows/main_window.h"

#include "shell/bridge/script_json.h"
#include "url/url.h"

namespace kivo::windows {

std::expected<void, std::string> create_main(shell::App& app, std::string_view address) {
  auto url = url::parse(address);
  if (!url) return std::unexpected("URL inválida: " + url.error());

  if (auto* window = app.window(main_label)) {
    // replace() keeps the old server's page out of the back history.
    window->eval("window.location.replace(" + shell::bridge::script_literal(address) + ");");
    // Success here doesn't wait for the page to load.
    return {};
  }
  return app.create_window({
      .label = std::string(main_label),
      .title = "KIVO",
      .page = shell::Page::external(url->href()),
      .inner = {1280, 820},
      .min_inner = {900, 600},
  });
}

}  // namespace kivo::windows
