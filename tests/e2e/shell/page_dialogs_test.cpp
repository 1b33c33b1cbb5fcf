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

}  // namespace
}  // namespace kivo::e2e
