// The main window when its page fails or cannot run script: what our error page says, the
// program's server change and reload reaching their goal on a stuck or script-less page, and a
// crashed page that comes back.
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "desktop_tools.h"
#include "fixture.h"
#include "program_fixture.h"
#include "shell/testing/testing.h"

namespace kivo::e2e {
namespace {

using shell::testing::activate_own_item;
using shell::testing::wait_for_page;
using shell::testing::wait_until;

// A stand-in whose pages can hang their script forever or forbid script altogether.
HttpServer difficult_installation() {
  return HttpServer([](const HttpRequest& request) {
    if (request.path == "/bucle") {
      // Busy for good once it has been drawn.
      return html(
          "<!doctype html><title>bucle</title><p>ocupada</p>"
          "<script>setTimeout(() => { for (;;) {} }, 300);</script>");
    }
    if (request.path == "/sandbox") {
      return html("<!doctype html><title>sin scripts</title><p>sandbox</p>",
                  {{"Content-Security-Policy", "sandbox"}});
    }
    return html("<!doctype html><title>otra</title><p id=\"ruta\">" + request.path + "</p>");
  });
}

// Moves the main window through the settings window, as a user would.
void change_server(shell::App& app, const std::string& address) {
  ASSERT_TRUE(activate_own_item(app, "main", "change"));
  ASSERT_TRUE(wait_until([&] { return app.window("settings") != nullptr; }, 5s));
  ASSERT_TRUE(connection_page_ready(app, "settings"));
  type_address(app, "settings", address);
  click(app, "settings", "conectar");
}

class StuckPageTest : public ProgramTest {
 protected:
  // Recargar, then a server change through the settings window, on a page at `stuck`.
  void reload_and_move_away_from(const std::string& stuck);
};

void StuckPageTest::reload_and_move_away_from(const std::string& stuck) {
  auto server = difficult_installation();
  store(server.origin() + stuck);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(wait_until([&] { return server.count(stuck) == 1; }, 20s));
    shell::testing::pump_for(shell::testing::scaled(800ms));  // the loop has begun

    ASSERT_TRUE(activate_own_item(app, "main", "reload"));
    EXPECT_TRUE(wait_until([&] { return server.count(stuck) == 2; }, 20s))
        << "Recargar did not reach the server";

    const std::string next = server.origin() + "/siguiente";
    change_server(app, next);
    EXPECT_TRUE(wait_for_page(app, "main", next, 30s)) << "the main window stayed where it was";
    EXPECT_EQ(server.count("/siguiente"), 1u);
    EXPECT_TRUE(wait_until([&] { return app.window("settings") == nullptr; }, 10s));
  });
}

TEST_F(StuckPageTest, ServerChangeAndReloadReachAPageStuckInAScriptLoop) {
  reload_and_move_away_from("/bucle");
}

TEST_F(StuckPageTest, ServerChangeAndReloadReachAPageWhosePolicyForbidsScript) {
  reload_and_move_away_from("/sandbox");
}

TEST_F(ProgramTest, OurPageSaysWhatWentWrongAndWhere) {
  // A plain HTTP server reached through https://, as a stored address with the https the
  // address rules add; then a port where nothing listens.
  auto server = difficult_installation();
  const std::string plain_as_https = "https://127.0.0.1:" + std::to_string(server.port());
  const std::string tried = plain_as_https + "/";  // as the URL parser serialises it
  store(plain_as_https);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(wait_js(app, "main", "return document.title === 'El servidor no usa HTTPS'", 20s))
        << js(app, "main", "return document.title");
    const auto page =
        js(app, "main",
           "return [document.querySelector('h1').textContent,"
           "  document.querySelector('.address').textContent,"
           "  document.body.textContent.includes('http://'),"
           "  document.body.textContent.includes('KIVO › Cambiar servidor…'),"
           "  document.getElementById('reintentar').getAttribute('href'),"
           "  getComputedStyle(document.body).backgroundColor,"
           "  getComputedStyle(document.getElementById('reintentar')).backgroundColor,"
           "  document.fonts.check('12px Archivo'),"
           "  typeof window.__KIVO_SHELL__, typeof window.webkit?.messageHandlers]");
    EXPECT_EQ(page, "[\"El servidor no usa HTTPS.\",\"" + tried + "\",true,true,\"" + tried +
                        "\",\"rgb(17, 16, 20)\",\"rgb(255, 107, 61)\",true,\"undefined\","
                        "\"undefined\"]");
    // The address stays the server's, so history and a reload point there.
    EXPECT_EQ(shell::testing::current_url(app, "main"), tried);
    keep_screenshot(app, "main", "error-not-https.png", {1280, 820});
  });
}

TEST_F(ProgramTest, ACrashedPageShowsOurPageAndComesBackWithReintentar) {
  StandIn installation;
  const std::string stored = installation.url("/inicio");
  store(stored);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(wait_for_page(app, "main", stored, 20s));
    const auto processes = web_processes();
    ASSERT_FALSE(processes.empty());
    for (const pid_t pid : processes) kill(pid, SIGKILL);

    ASSERT_TRUE(
        wait_js(app, "main", "return document.title === 'La página dejó de funcionar'", 20s))
        << js(app, "main", "return document.title");
    EXPECT_EQ(installation.count("/inicio"), 1u);
    // Reintentar, with the keyboard: the page's first link.
    const auto window = shell::testing::x11_window(app, "main");
    ASSERT_TRUE(window);
    ASSERT_EQ(std::system(
                  ("xdotool windowfocus --sync " + std::to_string(*window) + " key Tab key Return")
                      .c_str()),
              0);
    EXPECT_TRUE(wait_until([&] { return installation.count("/inicio") == 2; }, 20s));
    EXPECT_TRUE(
        wait_js(app, "main", "return document.getElementById('ruta')?.textContent === '/inicio'"));
  });
}

}  // namespace
}  // namespace kivo::e2e
