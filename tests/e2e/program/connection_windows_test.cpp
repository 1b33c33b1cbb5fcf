// The connection windows as a user meets them: the onboarding window on first start, the page's
// look and fonts, and the settings window that is never duplicated.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "config/identity.h"
#include "config/version.h"
#include "fixture.h"
#include "program_fixture.h"
#include "shell/testing/testing.h"
#include "shell/testing/testing_extra.h"

namespace kivo::e2e {
namespace {

using shell::testing::wait_until;
using shell::testing::window_state;

// A listener where the development server would be; -1 when the port is taken.
int listen_on_dev_port() {
  // SOCK_CLOEXEC keeps programs started during the test from inheriting the listener and holding
  // the port after it is closed here.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(1420);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Tells whether a client has connected, without accepting it. The kernel completes connections
// into the listen queue by itself, and a queued one makes the socket readable, so an attempt made
// earlier in the run still shows. The zero timeout means one look and no waiting.
bool connection_arrived(int fd) {
  pollfd wait{fd, POLLIN, 0};
  return poll(&wait, 1, 0) > 0;
}

TEST_F(ProgramTest, FirstStartShowsTheOnboardingPageInItsOwnFonts) {
  // Opened before the program runs, so that a connection made as early as start-up is already
  // queued for the check at the end.
  const int dev_port = listen_on_dev_port();
  std::optional<shell::testing::WindowState> state;
  shell::Size screen;
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    EXPECT_EQ(shell::testing::window_labels(app), std::vector<std::string>{"onboarding"});
    EXPECT_TRUE(shell::testing::current_url(app, "onboarding")->starts_with(connection_page));
    // The window system may settle sizes after mapping; wait for what was asked, then look.
    wait_until(
        [&] {
          // The result of this wait is not checked. If the size never settles, the state is read
          // all the same, and the comparison after the run fails with the size the window really
          // had.
          const auto now = window_state(app, "onboarding");
          return now && now->client == shell::Size{540, 700};
        },
        5s);
    state = window_state(app, "onboarding");
    screen = shell::testing::screen_size();

    // Every face the page uses has loaded from the packaged files; nothing came from a network.
    const auto fonts = nlohmann::json::parse(js(app, "onboarding", R"(
      await document.fonts.ready;
      const faces = {};
      for (const face of document.fonts) {
        faces[face.family.replaceAll('"', '')] = face.status;
      }
      const remote = performance.getEntriesByType('resource')
        .map((entry) => entry.name).filter((name) => /^https?:/i.test(name));
      return {faces, remote};
    )"),
                                             nullptr, false);
    // The parse above is told not to throw, so text that is not JSON becomes a discarded value.
    // Stopping here prints it, where indexing it below would throw.
    ASSERT_TRUE(fonts.is_object()) << fonts;
    // The whole object is compared, so an extra family, a missing one or a face left "unloaded"
    // all fail. The script strips quotes from the family names because an engine may report a name
    // with spaces, such as Instrument Serif, in quotes.
    EXPECT_EQ(fonts["faces"], (nlohmann::json{{"Archivo", "loaded"},
                                              {"Instrument Serif", "loaded"},
                                              {"Inter", "loaded"},
                                              {"Sora", "loaded"}}));
    // The script keeps only names that begin with http: or https:, so a failure here lists the
    // very addresses that were fetched.
    EXPECT_EQ(fonts["remote"], nlohmann::json::array());

    // One script reads every value in one go, so the checks below all describe the same moment of
    // the page.
    const auto page = nlohmann::json::parse(js(app, "onboarding", R"(
      const text = (id) => document.getElementById(id).textContent;
      const field = document.getElementById('url');
      return {
        document: document.title,
        title: text('titulo'),
        emphasised: document.querySelector('#titulo em').textContent,
        subtitle: text('subtitulo'),
        submit: text('conectar'),
        browser: text('navegador'),
        footer: document.querySelector('footer.foot').textContent.trim(),
        version: document.querySelector('.brand-version').textContent,
        errorHidden: document.getElementById('error').hidden,
        errorText: text('error'),
        placeholder: field.placeholder,
        value: field.value,
        logoLoaded: document.querySelector('img.brand-logo').naturalWidth,
      };
    )"),
                                            nullptr, false);
    ASSERT_TRUE(page.is_object()) << page;
    EXPECT_EQ(page["document"], "KIVO Desktop");
    EXPECT_EQ(page["title"], "Conecta tu KIVO.");
    EXPECT_EQ(page["emphasised"], "KIVO.");
    EXPECT_EQ(page["subtitle"],
              "Abre tu plataforma sin pasar por el navegador. El servidor sigue viviendo en tu "
              "dominio.");
    EXPECT_EQ(page["submit"], "Conectar ↗");
    EXPECT_EQ(page["browser"], "Abrir en el navegador");
    // The page shows the version that the application reports (its About box too).
    const std::string version = config::package_info().version;
    // Ties the reported version to the build's constant first; the two checks after it then tie
    // the page's footer and brand to that same string.
    EXPECT_EQ(version, config::application_version);
    EXPECT_EQ(page["footer"], "KIVO Desktop V" + version + " · 2026");
    EXPECT_EQ(page["version"], "V" + version);
    EXPECT_EQ(page["errorHidden"], true);
    EXPECT_EQ(page["errorText"], "");
    EXPECT_EQ(page["placeholder"], example_address);
    EXPECT_EQ(page["value"], "");
    // The value is the image's naturalWidth, which is 0 while no picture is available, so 270
    // shows both that the logo loaded and that it has the expected width.
    EXPECT_EQ(page["logoLoaded"], 270);
    // The field has the focus, and shows it with the accent border once its transition is over.
    EXPECT_TRUE(wait_js(app, "onboarding",
                        "const field = document.getElementById('url');"
                        "return document.hasFocus() && field.matches(':focus') &&"
                        "  getComputedStyle(field.parentElement).borderTopColor === "
                        "  'rgb(255, 107, 61)'"));

    // The program's own menu, as the window's bar shows it: own items carry no shortcut.
    const auto bar = shell::testing::menu_bar(app, "onboarding");
    ASSERT_TRUE(bar);
    // The bar is flattened into one list so that a single comparison fixes the texts, their order
    // and the shortcuts. A title becomes "[KIVO]", a separator "-", and an item its text and
    // shortcut around a bar: "Salir|Ctrl+Q", or "Recargar|" when it has no shortcut.
    std::vector<std::string> shown;
    for (const auto& menu : *bar) {
      shown.push_back("[" + menu.title + "]");
      for (const auto& item : menu.items)
        shown.push_back(item.separator ? "-" : item.text + "|" + item.shortcut);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "[KIVO]", "Cambiar servidor\u2026|", "Recargar|", "Abrir en el navegador|",
                         "-", "Acerca de KIVO|", "-", "Salir|Ctrl+Q", "[Editar]", "Deshacer|Ctrl+Z",
                         "Rehacer|Ctrl+Shift+Z", "-", "Cortar|Ctrl+X", "Copiar|Ctrl+C",
                         "Pegar|Ctrl+V", "Seleccionar todo|Ctrl+A"}));

    // Let the swapped-in fonts paint before the picture is taken.
    shell::testing::pump_for(shell::testing::scaled(500ms));
    keep_screenshot(app, "onboarding", "onboarding-540x700.png", {540, 700});
  });

  // A failed ASSERT inside the lambda leaves only the lambda, and the test goes on from here. The
  // state is then still empty if the failure came before it was read, and must not be
  // dereferenced.
  ASSERT_TRUE(state);
  EXPECT_EQ(state->title, "KIVO");
  EXPECT_EQ(state->client, (shell::Size{540, 700}));
  EXPECT_EQ(state->min_client, (shell::Size{440, 620}));
  EXPECT_FALSE(state->resizable);
  EXPECT_TRUE(state->shown);
  // Centring counts the outer size, frame included. On a screen 1920 wide, an outer width of 540
  // gives x = 690; a width of 541 gives 689.5, which no whole pixel can match, so a difference of
  // 1 is allowed either way.
  EXPECT_NEAR(state->x, (screen.width - state->outer.width) / 2.0, 1);
  EXPECT_NEAR(state->y, (screen.height - state->outer.height) / 2.0, 1);
  // Looking for a stored address creates the directory, but nothing is written on first start.
  EXPECT_FALSE(settings_bytes().has_value());
  // poll() ignores a negative descriptor and returns 0, so with the port taken the next check
  // would pass without having looked at anything.
  ASSERT_GE(dev_port, 0) << "port 1420 was taken: the check below could not be made";
  EXPECT_FALSE(connection_arrived(dev_port)) << "a release build contacted port 1420";
  close(dev_port);
}

// The two widths sit on either side of the page's breakpoint: max-width: 520px still matches at
// 520 and no longer at 521. One pixel more must therefore move the body padding from 24px to 34px,
// the title from 40px to 46px and the hero margin from 42px to 58px.
TEST_F(ProgramTest, NarrowWindowRulesApplyAt520PixelsAndNotAt521) {
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    // Both widths are measured with this same script, so the two results differ only by what the
    // page's rules change. It waits for the fonts before it reads any style.
    const std::string measure = R"(
      await document.fonts.ready;
      const px = (element, property) => getComputedStyle(element).getPropertyValue(property);
      return [document.documentElement.clientWidth,
              matchMedia('(max-width: 520px)').matches,
              px(document.body, 'padding-top'),
              px(document.getElementById('titulo'), 'font-size'),
              px(document.querySelector('.hero'), 'margin-top')];
    )";
    ASSERT_TRUE(shell::testing::resize_page(app, "onboarding", {520, 700}));
    // The page may lay itself out some time after its window is resized. Measuring before it
    // reports the new width could read the styles of the old one.
    ASSERT_TRUE(wait_js(app, "onboarding", "return document.documentElement.clientWidth === 520"));
    // The result is compared as JSON text, so the order of the values and the absence of spaces
    // are part of the expectation.
    EXPECT_EQ(js(app, "onboarding", measure), R"([520,true,"24px","40px","42px"])");
    shell::testing::pump_for(shell::testing::scaled(500ms));
    keep_screenshot(app, "onboarding", "onboarding-520x700.png", {520, 700});

    ASSERT_TRUE(shell::testing::resize_page(app, "onboarding", {521, 700}));
    ASSERT_TRUE(wait_js(app, "onboarding", "return document.documentElement.clientWidth === 521"));
    EXPECT_EQ(js(app, "onboarding", measure), R"([521,false,"34px","46px","58px"])");
  });
}

TEST_F(ProgramTest, AskingForTheSettingsWindowAgainFocusesTheOneThereIs) {
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    ASSERT_TRUE(shell::testing::activate_own_item(app, "onboarding", "change"));
    ASSERT_TRUE(wait_until([&] { return app.window("settings") != nullptr; }, 5s));
    ASSERT_TRUE(connection_page_ready(app, "settings"));
    EXPECT_EQ(window_state(app, "settings")->title, "KIVO · Cambiar servidor");
    type_address(app, "settings", "a medio escribir");
    // A property set on window lasts only as long as its document. Together with the half-typed
    // address it marks this page: a reload or a second window in its place would have neither.
    js(app, "settings", "window.samePage = true; return true;");

    // Second request from the page command, third from the menu; each while the onboarding
    // window has the focus.
    const auto focus_onboarding = [&] {
      // The focus has to leave the settings window before each new request. Otherwise the wait
      // that follows the request could succeed on focus left over from the step before.
      app.window("onboarding")->request_focus();
      return wait_js(app, "onboarding", "return document.hasFocus()");
    };
    ASSERT_TRUE(focus_onboarding());
    // Posts the command straight to the page's message handler, so this request takes the page's
    // route and not the menu's. The closing return only gives the script a result.
    js(app, "onboarding",
       "window.webkit.messageHandlers.kivo.postMessage(JSON.stringify("
       "{id: 9001, cmd: 'open_settings', args: {}})); return true;");
    EXPECT_TRUE(wait_js(app, "settings", "return document.hasFocus()"));
    ASSERT_TRUE(focus_onboarding());
    ASSERT_TRUE(shell::testing::activate_own_item(app, "onboarding", "change"));
    EXPECT_TRUE(wait_js(app, "settings", "return document.hasFocus()"));
    settle();

    EXPECT_EQ(shell::testing::window_labels(app),
              (std::vector<std::string>{"onboarding", "settings"}));
    // Counts the windows on screen as well as the labels, so a duplicate that added no label of
    // its own would still be noticed.
    EXPECT_EQ(shell::testing::shown_top_level_windows(), 2);
    // Both marks left before the repeated requests must still be there: the same document, with
    // the user's unfinished text untouched.
    EXPECT_EQ(js(app, "settings",
                 "return [window.samePage === true, document.getElementById('url').value]"),
              R"([true,"a medio escribir"])");
  });
}

}  // namespace
}  // namespace kivo::e2e
