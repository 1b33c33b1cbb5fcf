// Closing a window that shows a remote page asks the page first: a page with unsaved work
// (beforeunload) gets our own question, and the user's answer holds. The menu's quit, and a page
// that cannot answer, close at once.
#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(Closing, ABeforeUnloadPageKeepsItsWindowWhenTheUserStaysAndLosesItWhenTheUserLeaves) {
  HttpServer installation(draft_page);
  const auto page = installation.origin() + "/borrador";
  auto site = standard_site();
  std::shared_ptr<shell::testing::DialogAnswers> answers;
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

    answers = shell::testing::answer_dialogs("Escape");
    answers->picture = "/tmp/kivo-shots/leave-page-dialog.png";
    ASSERT_TRUE(shell::testing::close_as_window_manager(app, "main"));
    ASSERT_TRUE(wait_until([&] { return answers->seen.size() == 1; }, 10s));
    pump_for(1s);
    ASSERT_NE(app.window("main"), nullptr) << "closed although the user stayed";
    EXPECT_EQ(js(app, "main", "return document.getElementById('texto').value"), "\"informe\"");

    // Asked again, the user leaves.
    answers->picture.clear();
    answers->keys = "alt+s";
    ASSERT_TRUE(shell::testing::close_as_window_manager(app, "main"));
    EXPECT_TRUE(wait_until([&] { return app.window("main") == nullptr; }, 10s));
    EXPECT_EQ(answers->seen.size(), 2u);
  });
  ASSERT_TRUE(status) << status.error();
  ASSERT_TRUE(answers && !answers->seen.empty());
  const auto& question = answers->seen.front();
  EXPECT_EQ(question.title, "KIVO");
  EXPECT_EQ(question.message, "¿Salir de esta página?");
  EXPECT_EQ(question.detail, "Es posible que los cambios que has hecho no se guarden.");
  std::ranges::sort(answers->seen.front().buttons);
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"Quedarse", "Salir"}));
}

TEST(Closing, TheMenusQuitAndAStuckPageCloseWithoutAsking) {
  HttpServer installation(draft_page);
  const auto page = installation.origin() + "/borrador";
  auto site = standard_site();
  std::shared_ptr<shell::testing::DialogAnswers> answers;
  shell::Builder builder;
  builder.setup = [](shell::App& app) { ASSERT_TRUE(app.set_menu(quit_menu())); };
  bool quit = false;
  const auto status = run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("otra", page)));
    ASSERT_TRUE(app.create_window(external_window("main", page)));
    ASSERT_TRUE(wait_for_page(app, "main", page));
    ASSERT_TRUE(wait_for_page(app, "otra", page));
    answers = shell::testing::answer_dialogs("Escape");

    // A page whose process is stuck cannot answer; its window goes anyway.
    write_draft(app);
    ASSERT_EQ(js(app, "main", "document.getElementById('ocupar').focus(); return 1"), "1");
    press(app, "main", "Return");
    pump_for(shell::testing::scaled(300ms));
    ASSERT_TRUE(shell::testing::close_as_window_manager(app, "main"));
    EXPECT_TRUE(wait_until([&] { return app.window("main") == nullptr; }, 15s));

    // The menu's quit does not ask a page with unsaved work.
    ASSERT_EQ(js(app, "otra", "document.getElementById('texto').focus(); return 1"), "1");
    press(app, "otra", "a b c");
    ASSERT_TRUE(wait_js(app, "otra", "return document.getElementById('texto').value === 'abc'"));
    ASSERT_TRUE(shell::testing::activate_standard_item(app, "otra", shell::MenuItem::Kind::quit));
    quit = wait_until([&] { return shell::testing::exit_requested(app); }, 5s);
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(quit);
  ASSERT_TRUE(answers);
  EXPECT_TRUE(answers->seen.empty());
}

}  // namespace
}  // namespace kivo::e2e
