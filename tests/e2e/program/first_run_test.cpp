// The first-run flow in real windows: typing an address on the connection page, the checks that
// keep bad input from the native side, saving, the settings window's wording and fill, and the
// browser button.
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "program_fixture.h"
#include "shell/testing/testing.h"
#include "shell/testing/testing_extra.h"

namespace kivo::e2e {
namespace {

using shell::testing::wait_until;

TEST_F(ProgramTest, FirstRunStoresTheAddressAndMovesToTheMainWindow) {
  StandIn installation;
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    type_address(app, "onboarding", installation.url("/app/"));
    // The click runs the page's handler to its end before the native side sees the call.
    EXPECT_EQ(submit_and_read_button(app, "onboarding"), R"(["Conectando…",true])");

    ASSERT_TRUE(wait_for_switch(app, installation.url("/app")));
    EXPECT_GE(installation.count("/app"), 1u);
    EXPECT_EQ(js(app, "main", "return document.getElementById('ruta').textContent"), R"("/app")");
    EXPECT_EQ(settings_bytes(), settings_text(installation.url("/app")));

    // The switch leaves the application running on its main window.
    settle();
    EXPECT_FALSE(shell::testing::exit_requested(app));
    EXPECT_EQ(shell::testing::window_labels(app), std::vector<std::string>{"main"});
  });
  EXPECT_EQ(opener_log(), "");
}

TEST_F(ProgramTest, RejectedAddressesAndAFailedSaveShowTheirMessageAndRestoreTheButton) {
  StandIn installation;
  // A regular file where the configuration directory belongs: creating it fails, even for root.
  std::filesystem::create_directories(config_dir().parent_path());
  { std::ofstream(config_dir()) << "no soy una carpeta"; }

  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    const std::string idle_button =
        "const b = document.getElementById('conectar');"
        "return [b.innerHTML, b.disabled, document.activeElement.id];";

    struct Case {
      std::string typed;
      std::string_view message;
    };
    for (const Case& rejected :
         {Case{"", empty_message}, Case{"   ", empty_message},
          Case{"servidor .example", invalid_message}, Case{"https://", invalid_message}}) {
      SCOPED_TRACE("typed: \"" + rejected.typed + "\"");
      type_address(app, "onboarding", rejected.typed);
      click(app, "onboarding", "conectar");
      ASSERT_TRUE(wait_for_error(app, "onboarding"));
      const auto error = error_state(app, "onboarding");
      EXPECT_EQ(error.text, rejected.message);
      EXPECT_EQ(js(app, "onboarding", idle_button), R"(["Conectar <span>↗</span>",false,"url"])");
      // Hidden again by the next submission, before its own check.
      js(app, "onboarding", "document.getElementById('error').hidden = true; return true;");
    }

    type_address(app, "onboarding", installation.url("/app"));
    click(app, "onboarding", "conectar");
    ASSERT_TRUE(wait_for_error(app, "onboarding"));
    const auto error = error_state(app, "onboarding");
    const std::string prefix = "No se pudo crear la carpeta de configuración: ";
    EXPECT_TRUE(error.text.starts_with(prefix) && error.text.size() > prefix.size()) << error.text;
    EXPECT_EQ(js(app, "onboarding",
                 "const b = document.getElementById('conectar');"
                 "return [b.innerHTML, b.textContent, b.disabled];"),
              R"(["Conectar <span>↗</span>","Conectar ↗",false])");

    settle();
    EXPECT_EQ(shell::testing::window_labels(app), std::vector<std::string>{"onboarding"});
  });
  EXPECT_EQ(installation.total(), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(config_dir()));
}

TEST_F(ProgramTest, SettingsWindowAfterTheFirstRunOffersTheStoredAddressSelected) {
  StandIn installation;
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    type_address(app, "onboarding", installation.url("/app"));
    click(app, "onboarding", "conectar");
    ASSERT_TRUE(wait_for_switch(app, installation.url("/app")));

    // The first connection window is gone; a packaged page must still load in a new one.
    ASSERT_TRUE(shell::testing::activate_own_item(app, "main", "change"));
    ASSERT_TRUE(wait_until([&] { return app.window("settings") != nullptr; }, 5s));
    ASSERT_TRUE(connection_page_ready(app, "settings"));
    EXPECT_TRUE(shell::testing::current_url(app, "settings")->starts_with(connection_page));
    // A fresh window, made as the first one was: fixed size, centred.
    wait_until(
        [&] {
          const auto now = shell::testing::window_state(app, "settings");
          return now && now->client == shell::Size{540, 700};
        },
        5s);
    const auto state = shell::testing::window_state(app, "settings");
    const auto screen = shell::testing::screen_size();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->title, "KIVO · Cambiar servidor");
    EXPECT_EQ(state->client, (shell::Size{540, 700}));
    EXPECT_FALSE(state->resizable);
    EXPECT_NEAR(state->x, (screen.width - state->outer.width) / 2.0, 1);
    EXPECT_NEAR(state->y, (screen.height - state->outer.height) / 2.0, 1);

    const auto page = nlohmann::json::parse(js(app, "settings", R"(
      const field = document.getElementById('url');
      return {
        title: document.getElementById('titulo').textContent,
        emphasised: document.querySelector('#titulo em')?.textContent,
        subtitle: document.getElementById('subtitulo').textContent,
        submit: document.getElementById('conectar').textContent,
        browser: document.getElementById('navegador').textContent,
        value: field.value,
        selection: [field.selectionStart, field.selectionEnd],
        focused: document.activeElement === field,
      };
    )"),
                                            nullptr, false);
    ASSERT_TRUE(page.is_object()) << page;
    const std::string stored = installation.url("/app");
    EXPECT_EQ(page["title"], "Cambiar servidor.");
    EXPECT_EQ(page["emphasised"], "servidor.");
    EXPECT_EQ(page["subtitle"],
              "Actualiza la dirección de tu instalación. La sesión se abrirá en la nueva URL.");
    EXPECT_EQ(page["submit"], "Guardar servidor ↗");
    EXPECT_EQ(page["browser"], "Abrir la URL en el navegador");
    EXPECT_EQ(page["value"], stored);
    EXPECT_EQ(page["selection"], (nlohmann::json{0, stored.size()}));
    EXPECT_EQ(page["focused"], true);
    // The new window has the keyboard: the field shows its focus ring once the transition ends.
    EXPECT_TRUE(wait_js(app, "settings",
                        "const field = document.getElementById('url');"
                        "return document.hasFocus() && field.matches(':focus') &&"
                        "  getComputedStyle(field.parentElement).borderTopColor === "
                        "  'rgb(255, 107, 61)'"));
    keep_screenshot(app, "settings", "settings-540x700.png", {540, 700});
    // So a key typed now replaces the whole address.
    ASSERT_EQ(std::system("xdotool type --delay 50 'nuevo'"), 0);
    EXPECT_TRUE(wait_js(app, "settings", "return document.getElementById('url').value === 'nuevo'"))
        << js(app, "settings", "return document.getElementById('url').value");

    // A rejected address leaves the settings wording on the button.
    EXPECT_EQ(js(app, "settings",
                 "document.getElementById('url').value = 'https://';"
                 "document.getElementById('conectar').click();"
                 "return [document.getElementById('conectar').innerHTML,"
                 "        document.getElementById('error').textContent];"),
              nlohmann::json::array({"Guardar servidor <span>↗</span>", invalid_message}).dump());
    // Saving shows the settings busy text until the window goes.
    type_address(app, "settings", installation.url("/otra"));
    EXPECT_EQ(submit_and_read_button(app, "settings"), R"(["Guardando…",true])");
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", installation.url("/otra"), 20s));
    EXPECT_TRUE(wait_until([&] { return app.window("settings") == nullptr; }, 10s));
  });
}

TEST_F(ProgramTest, BrowserButtonHandsTheCheckedAddressToTheSystemOpener) {
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    type_address(app, "onboarding", "  servidor.example/app/  ");
    click(app, "onboarding", "navegador");
    ASSERT_TRUE(wait_until([&] { return !opener_log().empty(); }, 10s));
    settle();
    EXPECT_EQ(opener_log(), "argc=1\nhttps://servidor.example/app\n");
    EXPECT_TRUE(error_state(app, "onboarding").hidden);

    // An address that fails the check never reaches the opener.
    type_address(app, "onboarding", "https://");
    click(app, "onboarding", "navegador");
    ASSERT_TRUE(wait_for_error(app, "onboarding"));
    EXPECT_EQ(error_state(app, "onboarding").text, invalid_message);
    settle();
    EXPECT_EQ(opener_log(), "argc=1\nhttps://servidor.example/app\n");

    // No opener to start: the page says so in its own words.
    remove_opener();
    type_address(app, "onboarding", "servidor.example");
    click(app, "onboarding", "navegador");
    ASSERT_TRUE(wait_for_error(app, "onboarding"));
    EXPECT_EQ(error_state(app, "onboarding").text, "No se pudo abrir el navegador.");

    EXPECT_EQ(shell::testing::window_labels(app), std::vector<std::string>{"onboarding"});
  });
  EXPECT_FALSE(settings_bytes().has_value());
}

}  // namespace
}  // namespace kivo::e2e
