// A page's alert, confirm and prompt show as our own dialogs, answered with real keys; a page that
// keeps asking can be silenced until it is loaded again, and a print loop cannot trap the user.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"

namespace kivo::e2e {
namespace {

using shell::testing::ShownWindow;

constexpr const char* block_label = "Impedir que esta página abra más diálogos";

bool has_text(const ShownWindow& window, const std::string& text) {
  return std::ranges::find(window.texts, text) != window.texts.end();
}

struct Case {
  const char* name;
  const char* script;  // run in the page, or by the shell when it starts with "shell:"
  std::vector<std::string> shows;
  bool offers_block;
  std::vector<std::string> keys;  // "type:" types text
  const char* result;             // {"v": what the page got}
};

TEST(PageDialogs, AnsweredThroughOurOwnDialogsWithRealKeys) {
  // The page asks when told to, by an event from the shell's world: a script of the test's own
  // would wait for an answer that the dialog on screen holds back.
  HttpServer server([](const HttpRequest&) {
    return html(R"(<!doctype html><title>Diálogos</title><script>
      document.addEventListener('preguntar', (e) => {
        window.result = undefined;
        setTimeout(() => { window.result = {v: (0, eval)(e.detail)}; });
      });</script>)");
  });
  const auto ask = [](shell::App& app, const std::string& script) {
    app.window("main")->eval("document.dispatchEvent(new CustomEvent('preguntar', {detail: " +
                             nlohmann::json(script).dump() + "}))");
  };
  const Case cases[] = {
      // The About message, from the shell's own world.
      {"about",
       "shell:alert(\"KIVO Desktop 4.3.0\\n© 2026 Marelo Works\")",
       {"KIVO Desktop 4.3.0\n© 2026 Marelo Works", "Aceptar"},
       false,
       {"Return"},
       nullptr},
      {"alert",
       "alert('Guardado correctamente')",
       {"Guardado correctamente", "Aceptar"},
       true,
       {"Return"},
       "{}"},
      {"confirm-accepted",
       "confirm('¿Borrar el borrador?')",
       {"¿Borrar el borrador?", "Aceptar", "Cancelar"},
       true,
       {"Return"},
       R"({"v":true})"},
      {"confirm-cancelled",
       "confirm('¿Borrar el borrador?')",
       {"¿Borrar el borrador?", "Aceptar", "Cancelar"},
       true,
       {"Escape"},
       R"({"v":false})"},
      {"prompt-answered",
       "prompt('¿Cómo te llamas?', 'Nadie')",
       {"¿Cómo te llamas?", "Nadie", "Aceptar", "Cancelar"},
       true,
       {"type:Ana", "Return"},
       R"({"v":"Ana"})"},
      {"prompt-cancelled",
       "prompt('¿Cómo te llamas?')",
       {"¿Cómo te llamas?", "Cancelar"},
       true,
       {"type:Ana", "Escape"},
       R"({"v":null})"},
      // Ticked: this one is answered, the page's next ones are not shown at all.
      {"blocking",
       "confirm('¿Otra vez?')",
       {"¿Otra vez?", block_label},
       true,
       {"alt+i", "Return"},
       R"({"v":true})"},
  };
  auto site = standard_site();
  std::vector<std::string> seen, results;
  std::string blocked, after_reload;
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    for (const auto& c : cases) {
      const std::string script = c.script;
      if (script.starts_with("shell:")) {
        app.window("main")->eval(script.substr(6));
      } else {
        ask(app, script);
      }
      const auto shown = wait_for_shown(app, c.shows);
      ASSERT_TRUE(shown) << c.name;
      EXPECT_EQ(shown->title, "KIVO") << c.name;
      EXPECT_EQ(has_text(*shown, block_label), c.offers_block) << c.name;
      EXPECT_TRUE(screenshot(std::string("dialog-") + c.name));
      for (const auto& key : c.keys) {
        EXPECT_TRUE(key.starts_with("type:") ? type_text(key.substr(5)) : press(key)) << key;
      }
      if (c.result != nullptr) {
        EXPECT_TRUE(wait_js(app, "main", "return window.result !== undefined")) << c.name;
        results.push_back(js(app, "main", "return JSON.stringify(window.result)"));
      }
      EXPECT_TRUE(shell::testing::wait_until(
          [&] { return shell::testing::shown_windows(app).empty(); }, 5s))
          << c.name;
    }
    // Blocked: answered at once, as if dismissed, with nothing on screen.
    blocked = js(app, "main", "return JSON.stringify([alert('a'), confirm('b'), prompt('c')])");
    EXPECT_TRUE(shell::testing::shown_windows(app).empty());
    // Until the page is loaded again.
    app.window("main")->eval("location.reload()");
    ASSERT_TRUE(
        wait_js(app, "main", "return document.readyState === 'complete' && !window.result"));
    ask(app, "confirm('¿De nuevo?')");
    const auto again = wait_for_shown(app, {"¿De nuevo?"});
    ASSERT_TRUE(again);
    EXPECT_FALSE(has_text(*again, block_label));
    press("Return");
    EXPECT_TRUE(wait_js(app, "main", "return window.result !== undefined"));
    after_reload = js(app, "main", "return JSON.stringify(window.result)");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(results, (std::vector<std::string>{R"("{}")", R"("{\"v\":true}")", R"("{\"v\":false}")",
                                               R"("{\"v\":\"Ana\"}")", R"("{\"v\":null}")",
                                               R"("{\"v\":true}")"}));
  EXPECT_EQ(blocked, R"("[null,false,null]")");
  EXPECT_EQ(after_reload, R"("{\"v\":true}")");
}

TEST(PageDialogs, APrintLoopCanBeBlockedAndTheUserQuitsWithTheKeyboard) {
  HttpServer server([](const HttpRequest&) {
    return html(R"(<!doctype html><title>Trampa</title><script>
      window.prints = 0;
      setInterval(() => { window.prints++; print(); }, 700);</script>)");
  });
  const auto print_shot = std::filesystem::path(KIVO_E2E_ARTIFACTS_DIR) / "print-dialog.png";
  std::filesystem::create_directories(print_shot.parent_path());
  shell::Builder builder;
  builder.setup = [](shell::App& app) {
    using Kind = shell::MenuItem::Kind;
    ASSERT_TRUE(
        app.set_menu({{{.title = "KIVO", .items = {{.kind = Kind::quit, .text = "Salir"}}}}}));
  };
  auto site = standard_site();
  std::optional<ShownWindow> asked, ticked;
  bool menu_opened = false, quit = false;
  std::string prints_before, prints_after;
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
        // The print dialog runs its own loop until dismissed: the keys come from outside.
        auto dismiss = Tool::start(
            {"sh", "-c",
             "xdotool search --sync --onlyvisible --name '^(Print|Imprimir)$' >/dev/null && "
             "sleep 0.5 && import -window root '" +
                 print_shot.string() + "' && xdotool key Escape"});
        ASSERT_TRUE(dismiss);
        ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
        // Soon after the print dialog was dismissed, the next request asks first.
        asked = wait_for_shown(
            app, {"Esta página quiere imprimir otra vez.", block_label, "Imprimir", "Cancelar"},
            20s);
        ASSERT_TRUE(asked);
        EXPECT_EQ(dismiss->wait(), 0);
        press("alt+i");
        ticked = wait_for_shown(app, {"Esta página quiere imprimir otra vez."});
        EXPECT_TRUE(screenshot("print-asked-again"));
        press("Escape");

        // Blocked: the page goes on asking, and nothing shows.
        prints_before = js(app, "main", "return window.prints");
        shell::testing::pump_for(2s);
        prints_after = js(app, "main", "return window.prints");
        EXPECT_TRUE(shell::testing::shown_windows(app).empty());

        // The menu and the keyboard are the user's.
        press("F10");
        menu_opened = shell::testing::wait_until(
            [&] {
              return std::ranges::any_of(shell::testing::shown_windows(app),
                                         [](const ShownWindow& w) { return w.popup; });
            },
            5s);
        EXPECT_TRUE(screenshot("print-blocked-menu-open"));
        press("Escape");
        press("Escape");
        press("ctrl+q");
        quit = shell::testing::wait_until([&] { return shell::testing::exit_requested(app); }, 5s);
      });
  ASSERT_TRUE(status) << status.error();
  ASSERT_TRUE(asked && ticked);
  EXPECT_TRUE(asked->ticked.empty());
  EXPECT_EQ(ticked->ticked, std::vector<std::string>{block_label});
  EXPECT_LT(std::stoi(prints_before), std::stoi(prints_after));
  EXPECT_TRUE(menu_opened);
  EXPECT_TRUE(quit);
}

TEST(PageDialogs, AnAlertLoopCanBeBlockedAndTheWindowClosesWithItsCloseButton) {
  HttpServer server([](const HttpRequest&) {
    return html(R"(<!doctype html><title>Trampa</title><script>
      window.alerts = 0;
      setInterval(() => { window.alerts++; alert('¡Otra vez!'); }, 700);</script>)");
  });
  auto site = standard_site();
  std::optional<ShownWindow> first, second;
  std::string alerts_before, alerts_after;
  bool closed = false;
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    first = wait_for_shown(app, {"¡Otra vez!"});
    ASSERT_TRUE(first);
    press("Return");
    second = wait_for_shown(app, {"¡Otra vez!", block_label});
    ASSERT_TRUE(second);
    press("alt+i");
    press("Return");

    alerts_before = js(app, "main", "return window.alerts");
    shell::testing::pump_for(2s);
    alerts_after = js(app, "main", "return window.alerts");
    EXPECT_TRUE(shell::testing::shown_windows(app).empty());

    const auto window = shell::testing::x11_window(app, "main");
    ASSERT_TRUE(window);
    ASSERT_TRUE(close_like_the_window_manager(*window));
    closed = shell::testing::wait_until([&] { return app.window("main") == nullptr; }, 5s);
  });
  ASSERT_TRUE(status) << status.error();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::ranges::count(first->texts, block_label), 0);
  EXPECT_LT(std::stoi(alerts_before), std::stoi(alerts_after));
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace kivo::e2e
