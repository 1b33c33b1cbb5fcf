// Closing a window that shows a remote page asks the page first, and so does quitting, for every
// window: a page with unsaved work (beforeunload) gets our own question, and the user's answer
// holds. A page that cannot answer does not keep its window, nor the application, open.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"
#include "remote_windows.h"
#include "shell/testing/testing_windows.h"

namespace kivo::e2e {
namespace {

using shell::testing::pump_for;
using shell::testing::run_app;
using shell::testing::wait_for_page;
using shell::testing::wait_until;

// A draft that warns before it is lost; "ocupar" keeps the page's process busy for good.
HttpResponse draft_page(const HttpRequest&) {
  return html(R"(<!doctype html><meta charset="utf-8"><title>Borrador</title>
    <textarea id="texto"></textarea><button id="ocupar">Ocupar</button>
    <script>
      addEventListener('beforeunload', event => {
        if (document.getElementById('texto').value) event.preventDefault();
      });
      document.getElementById('ocupar').onclick = () => { for (;;) {} };
    </script>)");
}

// Types into the draft with real keys: the page has unsaved work, and the user's interaction
// that lets a page ask before it goes.
void write_draft(shell::App& app) {
  ASSERT_EQ(js(app, "main", "document.getElementById('texto').focus(); return 1"), "1");
  press(app, "main", "i n f o r m e");
  ASSERT_TRUE(wait_js(app, "main", "return document.getElementById('texto').value === 'informe'"));
}

shell::Menu quit_menu() {
  return {{{"Archivo", true, {{shell::MenuItem::Kind::quit, "", "Salir"}}}}};
}

const std::vector<std::string> leave_question = {
    "¿Salir de esta página?", "Es posible que los cambios que has hecho no se guarden.", "Salir",
    "Quedarse"};

TEST(Closing, ABeforeUnloadPageKeepsItsWindowWhenTheUserStaysAndLosesItWhenTheUserLeaves) {
  HttpServer installation(draft_page);
  const auto page = installation.origin() + "/borrador";
  auto site = standard_site();
  std::optional<shell::testing::ShownWindow> question;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    // Another window keeps the application going once the draft's window has gone.
    ASSERT_TRUE(app.create_window(external_window("otra", "about:blank")));
    ASSERT_TRUE(app.create_window(external_window("main", page)));
    ASSERT_TRUE(wait_for_page(app, "main", page));
    // The page cannot close a window that it did not open.
    js(app, "main", "window.close(); return 1");
    pump_for(500ms);
    ASSERT_NE(app.window("main"), nullptr);
    write_draft(app);

    ASSERT_TRUE(shell::testing::close_as_window_manager(app, "main"));
    question = wait_for_shown(app, leave_question);
    ASSERT_TRUE(question);
    EXPECT_TRUE(screenshot("leave-page-dialog"));
    // "Quedarse" is the default: Return stays.
    press("Return");
    ASSERT_TRUE(wait_until([&] { return shell::testing::shown_windows(app).empty(); }, 5s));
    pump_for(1s);
    ASSERT_NE(app.window("main"), nullptr) << "closed although the user stayed";
    EXPECT_EQ(js(app, "main", "return document.getElementById('texto').value"), "\"informe\"");

    // Asked again, the user leaves.
    ASSERT_TRUE(shell::testing::close_as_window_manager(app, "main"));
    ASSERT_TRUE(wait_for_shown(app, leave_question));
    press("alt+s");
    EXPECT_TRUE(wait_until([&] { return app.window("main") == nullptr; }, 10s));
  });
  ASSERT_TRUE(status) << status.error();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->title, "KIVO");
}

TEST(Closing, QuittingAsksEveryPageAndAStuckPageKeepsNothingOpen) {
  HttpServer installation(draft_page);
  const auto page = installation.origin() + "/borrador";
  auto site = standard_site();
  shell::Builder builder;
  builder.setup = [](shell::App& app) { ASSERT_TRUE(app.set_menu(quit_menu())); };
  bool stayed = false, quit = false;
  std::vector<std::string> after_staying;
  const auto status = run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("otra", page)));
    ASSERT_TRUE(app.create_window(external_window("main", page)));
    ASSERT_TRUE(wait_for_page(app, "main", page));
    ASSERT_TRUE(wait_for_page(app, "otra", page));

    // A draft in a page whose process then gets stuck for good: it cannot answer.
    write_draft(app);
    ASSERT_EQ(js(app, "main", "document.getElementById('ocupar').focus(); return 1"), "1");
    press(app, "main", "Return");
    pump_for(shell::testing::scaled(300ms));

    // A draft in the other window too, whose page asks; the user stays, and nothing closes.
    ASSERT_EQ(js(app, "otra", "document.getElementById('texto').focus(); return 1"), "1");
    press(app, "otra", "a b c");
    ASSERT_TRUE(wait_js(app, "otra", "return document.getElementById('texto').value === 'abc'"));
    press(app, "otra", "ctrl+q");
    ASSERT_TRUE(wait_for_shown(app, leave_question, 15s));
    press("alt+q");
    ASSERT_TRUE(wait_until([&] { return shell::testing::shown_windows(app).empty(); }, 5s));
    pump_for(3s);
    stayed = !shell::testing::exit_requested(app);
    after_staying = shell::testing::window_labels(app);
    EXPECT_EQ(js(app, "otra", "return document.getElementById('texto').value"), "\"abc\"");

    // The stuck page's window closes at once when asked to.
    ASSERT_TRUE(shell::testing::close_as_window_manager(app, "main"));
    EXPECT_TRUE(wait_until([&] { return app.window("main") == nullptr; }, 15s));

    // The menu's quit asks as Ctrl+Q does; this time the user leaves.
    ASSERT_TRUE(shell::testing::activate_standard_item(app, "otra", shell::MenuItem::Kind::quit));
    ASSERT_TRUE(wait_for_shown(app, leave_question));
    press("alt+s");
    quit = wait_until([&] { return shell::testing::exit_requested(app); }, 10s);
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(stayed);
  EXPECT_EQ(after_staying, (std::vector<std::string>{"main", "otra"}));
  EXPECT_TRUE(quit);
}

}  // namespace
}  // namespace kivo::e2e
