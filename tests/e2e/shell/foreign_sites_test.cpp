// A window that leaves the site the program put it on (a plain link, a sign-in elsewhere) says so:
// a slim bar names the site it shows and offers the way back, and that site's dialogs say who
// speaks. Nothing of it shows while the window stays home.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"
#include "shell/testing/testing_extra.h"
#include "shell/testing/testing_windows.h"

namespace kivo::e2e {
namespace {

using shell::testing::ShownWindow;
using shell::testing::site_bar;
using shell::testing::wait_for_page;
using shell::testing::wait_until;

bool has_text(const ShownWindow& window, const std::string& text) {
  return std::ranges::find(window.texts, text) != window.texts.end();
}

TEST(ForeignSites, AnotherSiteIsNamedInABarAndOverItsDialogs) {
  HttpServer server([](const HttpRequest&) {
    return html(R"(<!doctype html><meta charset="utf-8"><title>Sitio</title><p>sitio</p><script>
      document.addEventListener('avisar', (e) => setTimeout(() => {
        alert(e.detail);
        window.answered = true;
      }));</script>)");
  });
  // localhost and 127.0.0.1 are two sites, served by the same server.
  const std::string home = "http://localhost:" + std::to_string(server.port()) + "/";
  const std::string elsewhere = server.origin() + "/fuera";
  const auto warn = [](shell::App& app, const std::string& message) {
    app.window("main")->eval(
        "window.answered = false; document.dispatchEvent(new "
        "CustomEvent('avisar', {detail: '" +
        message + "'}))");
  };
  auto site = standard_site();
  std::string bar_at_home, bar_elsewhere, bar_back;
  std::optional<ShownWindow> foreign_alert, home_alert;
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", home)));
    ASSERT_TRUE(wait_for_page(app, "main", home));
    bar_at_home = site_bar(app, "main");

    js(app, "main", "location.href = '" + elsewhere + "'; return 1");
    ASSERT_TRUE(wait_for_page(app, "main", elsewhere));
    ASSERT_TRUE(wait_until([&] { return !site_bar(app, "main").empty(); }, 5s));
    bar_elsewhere = site_bar(app, "main");
    EXPECT_TRUE(screenshot("foreign-site-bar"));

    warn(app, "Hola desde fuera");
    foreign_alert = wait_for_shown(app, {"Hola desde fuera"});
    ASSERT_TRUE(foreign_alert);
    EXPECT_TRUE(screenshot("foreign-site-dialog"));
    press("Return");
    ASSERT_TRUE(wait_js(app, "main", "return window.answered === true"));

    // "Volver a KIVO", clicked.
    const auto button = shell::testing::site_bar_button(app, "main");
    ASSERT_TRUE(button);
    ASSERT_TRUE(run_tool({"xdotool", "mousemove", std::to_string(button->first),
                          std::to_string(button->second), "click", "1"}));
    ASSERT_TRUE(wait_for_page(app, "main", home));
    ASSERT_TRUE(wait_until([&] { return site_bar(app, "main").empty(); }, 5s));
    bar_back = site_bar(app, "main");

    warn(app, "Hola desde casa");
    home_alert = wait_for_shown(app, {"Hola desde casa"});
    ASSERT_TRUE(home_alert);
    press("Return");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(bar_at_home, "");
  EXPECT_EQ(bar_elsewhere, "127.0.0.1");
  EXPECT_EQ(bar_back, "");
  ASSERT_TRUE(foreign_alert && home_alert);
  EXPECT_TRUE(has_text(*foreign_alert, "127.0.0.1 dice"));
  EXPECT_EQ(foreign_alert->title, "KIVO");
  EXPECT_FALSE(std::ranges::any_of(home_alert->texts,
                                   [](const std::string& t) { return t.ends_with(" dice"); }));
}

}  // namespace
}  // namespace kivo::e2e
