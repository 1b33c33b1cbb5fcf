// A page's alert, confirm and prompt show as our own dialogs, answered with real keys; a site that
// keeps asking can be silenced for the rest of the run, however it reloads, and no dialog or print
// loop can keep the user from the menu, Ctrl+Q or the close button.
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

// The shell with a menu that holds its quit, as the program's has.
shell::Builder with_quit_menu() {
  shell::Builder builder;
  builder.setup = [](shell::App& app) {
    using Kind = shell::MenuItem::Kind;
    ASSERT_TRUE(
        app.set_menu({{{.title = "KIVO", .items = {{.kind = Kind::quit, .text = "Salir"}}}}}));
  };
  return builder;
}

// Whether a menu of the window has opened, as a popup of its own.
bool menu_shown(shell::App& app) {
  return shell::testing::wait_until(
      [&] {
        return std::ranges::any_of(shell::testing::shown_windows(app),
                                   [](const ShownWindow& w) { return w.popup; });
      },
      5s);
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
  const char* about = "shell:alert(\"KIVO Desktop 4.3.0\\n© 2026 Marelo Works\")";
  const std::vector<std::string> about_shows = {"KIVO Desktop 4.3.0\n© 2026 Marelo Works",
                                                "Aceptar"};
  const Case cases[] = {
      // The About message, from the shell's own world: ours, never counted with the page's.
      {"about", about, about_shows, false, {"Return"}, nullptr},
      {"alert",
       "alert('Guardado correctamente')",
       {"Guardado correctamente", "Aceptar"},
       false,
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
      // Soon after the page's dialogs, ours still offers nothing.
      {"about-among-the-pages", about, about_shows, false, {"Return"}, nullptr},
      // Ticked: this one is answered, the site's next ones are not shown at all.
      {"blocking",
       "confirm('¿Otra vez?')",
       {"¿Otra vez?", block_label},
       true,
       {"alt+i", "Return"},
       R"({"v":true})"},
      // Blocked, the page is: our own message, twice in a row, is not.
      {"about-blocked-page", about, about_shows, false, {"Return"}, nullptr},
      {"about-again", about, about_shows, false, {"Return"}, nullptr},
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
    // The site stays blocked when it loads again.
    app.window("main")->eval("location.reload()");
    ASSERT_TRUE(
        wait_js(app, "main", "return document.readyState === 'complete' && !window.result"));
    after_reload = js(app, "main", "return JSON.stringify([confirm('¿De nuevo?')])");
    EXPECT_TRUE(shell::testing::shown_windows(app).empty());
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(results, (std::vector<std::string>{R"("{}")", R"("{\"v\":true}")", R"("{\"v\":false}")",
                                               R"("{\"v\":\"Ana\"}")", R"("{\"v\":null}")",
                                               R"("{\"v\":true}")"}));
  EXPECT_EQ(blocked, R"("[null,false,null]")");
  EXPECT_EQ(after_reload, R"("[false]")");
}

// A page that prints and reloads for ever: one print dialog at a time in its window, and the
// user quits from it with Ctrl+Q.
TEST(PageDialogs, APrintReloadLoopShowsOneDialogAndCtrlQQuitsFromIt) {
  HttpServer server([](const HttpRequest&) {
    return html(R"(<!doctype html><title>Trampa</title><script>
      print(); setTimeout(() => location.reload(), 200);</script>)");
  });
  auto site = standard_site();
  auto builder = with_quit_menu();
  std::size_t loads_shown = 0, loads_later = 0;
  long print_dialogs = 0;
  bool quit = false;
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
        ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
        const auto is_print = [](const ShownWindow& w) { return w.type == "GtkPrintUnixDialog"; };
        ASSERT_TRUE(shell::testing::wait_until(
            [&] { return std::ranges::any_of(shell::testing::shown_windows(app), is_print); },
            20s));
        // The page goes on reloading behind its print dialog, and asks again each time.
        loads_shown = server.count("/");
        ASSERT_TRUE(
            shell::testing::wait_until([&] { return server.count("/") >= loads_shown + 4; }, 20s));
        loads_later = server.count("/");
        print_dialogs = std::ranges::count_if(shell::testing::shown_windows(app), is_print);
        EXPECT_TRUE(screenshot("print-reload-loop"));
        // The print dialog has the keyboard.
        press("ctrl+q");
        quit = shell::testing::wait_until([&] { return shell::testing::exit_requested(app); }, 10s);
      });
  ASSERT_TRUE(status) << status.error();
  EXPECT_GE(loads_later, loads_shown + 4);
  EXPECT_EQ(print_dialogs, 1);
  EXPECT_TRUE(quit);
}

TEST(PageDialogs, APrintLoopCanBeBlockedForTheSiteAcrossReloads) {
  HttpServer server([](const HttpRequest&) {
    return html(R"(<!doctype html><title>Trampa</title><script>
      print(); setTimeout(() => location.reload(), 700);</script>)");
  });
  const auto print_shot = std::filesystem::path(KIVO_E2E_ARTIFACTS_DIR) / "print-dialog.png";
  std::filesystem::create_directories(print_shot.parent_path());
  auto builder = with_quit_menu();
  auto site = standard_site();
  std::optional<ShownWindow> asked, ticked;
  bool menu_opened = false, quit = false;
  std::size_t loads_before = 0, loads_after = 0;
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
        // The keys come from outside, as a user's would.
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

        // Blocked: the page goes on reloading and asking, and nothing shows.
        loads_before = server.count("/");
        ASSERT_TRUE(
            shell::testing::wait_until([&] { return server.count("/") >= loads_before + 3; }, 20s));
        loads_after = server.count("/");
        EXPECT_TRUE(shell::testing::shown_windows(app).empty());

        // The menu and the keyboard are the user's.
        press("F10");
        menu_opened = menu_shown(app);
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
  EXPECT_GE(loads_after, loads_before + 3);
  EXPECT_TRUE(menu_opened);
  EXPECT_TRUE(quit);
}

// alert();alert();alert();location.reload(): blocked once, for good; and while a page's dialog
// asks, the window's close button and Ctrl+Q still work.
TEST(PageDialogs, AnAlertReloadLoopIsBlockedAndNoDialogKeepsTheUserIn) {
  HttpServer trap([](const HttpRequest&) {
    return html(R"(<!doctype html><title>Trampa</title><script>
      alert('¡Otra vez!'); alert('¡Otra vez!'); alert('¡Otra vez!'); location.reload();</script>)");
  });
  HttpServer asking(
      [](const HttpRequest&) {
        return html(R"(<!doctype html><title>Pregunta</title><script>
          setTimeout(() => { while (!confirm('¿Salir?')) {} location.reload(); }, 100);</script>)");
      },
      "127.0.0.2");
  auto builder = with_quit_menu();
  auto site = standard_site();
  std::optional<ShownWindow> first, second;
  std::size_t loads_before = 0, loads_after = 0;
  bool menu_opened = false, closed = false, quit = false;
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
        ASSERT_TRUE(app.create_window(external_window("main", trap.origin() + "/")));
        first = wait_for_shown(app, {"¡Otra vez!"});
        ASSERT_TRUE(first);
        press("Return");
        second = wait_for_shown(app, {"¡Otra vez!", block_label});
        ASSERT_TRUE(second);
        press("alt+i");
        press("Return");

        // However often it reloads, the site shows nothing more.
        loads_before = trap.count("/");
        ASSERT_TRUE(
            shell::testing::wait_until([&] { return trap.count("/") >= loads_before + 3; }, 20s));
        loads_after = trap.count("/");
        EXPECT_TRUE(shell::testing::shown_windows(app).empty());

        // A window whose page asks: its menu opens with a click, and its close button closes
        // it.
        ASSERT_TRUE(app.create_window(external_window("otra", asking.origin() + "/")));
        ASSERT_TRUE(wait_for_shown(app, {"¿Salir?"}));
        const auto at = shell::testing::window_state(app, "otra");
        ASSERT_TRUE(at);
        ASSERT_TRUE(run_tool({"xdotool", "mousemove", std::to_string(at->x + 20),
                              std::to_string(at->y + 10), "click", "1"}));
        menu_opened = menu_shown(app);
        EXPECT_TRUE(screenshot("confirm-loop-menu-open"));
        press("Escape");
        const auto window = shell::testing::x11_window(app, "otra");
        ASSERT_TRUE(window);
        ASSERT_TRUE(close_like_the_window_manager(*window));
        closed = shell::testing::wait_until([&] { return app.window("otra") == nullptr; }, 5s);

        // Again, and Ctrl+Q in the page's question quits.
        ASSERT_TRUE(app.create_window(external_window("otra", asking.origin() + "/")));
        ASSERT_TRUE(wait_for_shown(app, {"¿Salir?"}));
        EXPECT_TRUE(screenshot("confirm-loop-before-quit"));
        press("ctrl+q");
        quit = shell::testing::wait_until([&] { return shell::testing::exit_requested(app); }, 10s);
      });
  ASSERT_TRUE(status) << status.error();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::ranges::count(first->texts, block_label), 0);
  EXPECT_GE(loads_after, loads_before + 3);
  EXPECT_TRUE(menu_opened);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(quit);
}

}  // namespace
}  // namespace kivo::e2e
