// The zoom is the site's: a page of a zoomed site comes back at its zoom in the same window, in
// its popups and in the file kept for the next start; another site keeps its own; Ctrl+0 forgets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "http_server.h"
#include "remote_windows.h"
#include "shell/testing/testing_extra.h"
#include "shell/testing/testing_windows.h"

namespace kivo::e2e {
namespace {

using shell::testing::run_app;
using shell::testing::wait_for_page;
using shell::testing::wait_until;

nlohmann::json kept_zoom() {
  std::ifstream file(std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "com.example.kivo-e2e" /
                     "site-zoom.json");
  return nlohmann::json::parse(file, nullptr, false);
}

bool zoom_is(shell::App& app, std::string_view label, double level) {
  return wait_until(
      [&] { return std::abs(shell::testing::zoom_level(app, label).value_or(0) - level) < 1e-6; },
      10s);
}

TEST(SiteZoom, EachSiteKeepsItsZoomInEveryWindowUntilCtrl0) {
  HttpServer other([](const HttpRequest&) { return html("<!doctype html><title>Otro</title>"); },
                   "127.0.0.2");
  HttpServer installation([](const HttpRequest& request) {
    return html(
        "<!doctype html><meta charset=\"utf-8\"><title>" + request.path +
        R"html(</title><button id="abrir" onclick="window.open('/ventana')">Abrir</button>)html");
  });
  const auto first = installation.origin() + "/uno";
  auto site = standard_site();
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", first)));
    ASSERT_TRUE(wait_for_page(app, "main", first));
    press(app, "main", "ctrl+plus");
    ASSERT_TRUE(zoom_is(app, "main", 1.1));
    press(app, "main", "ctrl+plus");
    ASSERT_TRUE(zoom_is(app, "main", 1.25));
    EXPECT_EQ(kept_zoom()["sites"], (nlohmann::json{{installation.origin(), 1.25}}));

    // Another site in the same window has its own zoom; the first gets its own back.
    js(app, "main", "location.href = '" + other.origin() + "/'; return 1");
    ASSERT_TRUE(wait_for_page(app, "main", other.origin()));
    EXPECT_TRUE(zoom_is(app, "main", 1.0));
    js(app, "main", "location.href = '" + installation.origin() + "/dos'; return 1");
    ASSERT_TRUE(wait_for_page(app, "main", installation.origin() + "/dos"));
    EXPECT_TRUE(zoom_is(app, "main", 1.25));

    // A popup of the site shows it at the site's zoom.
    ASSERT_EQ(js(app, "main", "document.getElementById('abrir').focus(); return 1"), "1");
    press(app, "main", "Return");
    std::string popup;
    ASSERT_TRUE(wait_until(
        [&] {
          for (const auto& label : shell::testing::window_labels(app)) {
            if (label != "main") popup = label;
          }
          return !popup.empty();
        },
        10s));
    ASSERT_TRUE(wait_for_page(app, popup, installation.origin() + "/ventana"));
    EXPECT_TRUE(zoom_is(app, popup, 1.25));

    // Ctrl+0 forgets the site's zoom.
    press(app, "main", "ctrl+0");
    ASSERT_TRUE(zoom_is(app, "main", 1.0));
    EXPECT_EQ(kept_zoom()["sites"], nlohmann::json::object());
    EXPECT_EQ(shell::testing::notice(app, "main"), "");
  });
  ASSERT_TRUE(status) << status.error();
}

}  // namespace
}  // namespace kivo::e2e
