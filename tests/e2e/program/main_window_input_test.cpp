// The main window under a real keyboard: a page's question before it goes holds against the
// program's own navigations until the user answers, and after every dialog the keyboard is back
// in the field that had it; the program's About is never counted or blocked with the page's
// dialogs.
#include <algorithm>

#include "desktop_tools.h"
#include "fixture.h"
#include "program_fixture.h"
#include "remote_windows.h"
#include "shell/testing/testing.h"
#include "shell/testing/testing_extra.h"

namespace kivo::e2e {
namespace {

using shell::testing::activate_own_item;
using shell::testing::pump_for;
using shell::testing::wait_for_page;
using shell::testing::wait_until;

const std::vector<std::string> leave_question = {
    "¿Salir de esta página?", "Es posible que los cambios que has hecho no se guarden.", "Salir",
    "Quedarse"};
constexpr const char* block_label = "Impedir que esta página abra más diálogos";

// The installation's page with a field: a draft that warns before it is lost.
constexpr const char* draft_script = R"(
  const field = document.createElement('textarea');
  field.id = 'texto';
  document.body.append(field);
  addEventListener('beforeunload', (e) => { if (field.value) e.preventDefault(); });)";

std::string field_value(shell::App& app) {
  return js(app, "main", "return document.getElementById('texto')?.value ?? null");
}

bool nothing_shown(shell::App& app) {
  return wait_until([&] { return shell::testing::shown_windows(app).empty(); }, 10s);
}

// Saves a new address through "Cambiar servidor…", as the user does.
void change_server(shell::App& app, const std::string& address) {
  ASSERT_TRUE(activate_own_item(app, "main", "change"));
  ASSERT_TRUE(wait_until([&] { return app.window("settings") != nullptr; }, 10s));
  ASSERT_TRUE(connection_page_ready(app, "settings"));
  type_address(app, "settings", address);
  click(app, "settings", "conectar");
}

TEST_F(ProgramTest, ALeaveQuestionHoldsUntilTheUserAnswersAfterAServerChangeAndRecargar) {
  StandIn installation(draft_script);
  StandIn other;
  const std::string stored = installation.url("/attack");
  const std::string next = other.url("/nuevo");
  store(stored);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(wait_for_page(app, "main", stored, 20s));
    ASSERT_TRUE(wait_js(app, "main", "return document.getElementById('texto') !== null"));
    ASSERT_EQ(js(app, "main", "document.getElementById('texto').focus(); return 1"), "1");
    press(app, "main", "b o r r a d o r");
    ASSERT_TRUE(wait_until([&] { return field_value(app) == "\"borrador\""; }, 10s));

    // A new server saved: the page asks, and nothing moves behind the question, however long
    // the user takes.
    change_server(app, next);
    const auto asked = wait_for_shown(app, leave_question, 20s);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title, "KIVO");
    EXPECT_TRUE(screenshot("leave-question-after-change"));
    pump_for(6s);
    EXPECT_EQ(other.total(), 0u) << "the new server was loaded behind the question";
    ASSERT_TRUE(wait_for_shown(app, leave_question, 1s));
    // "Quedarse" is the default: the page stays, the address is stored all the same.
    press("Return");
    ASSERT_TRUE(nothing_shown(app));
    pump_for(5s);
    EXPECT_EQ(other.total(), 0u);
    EXPECT_EQ(shell::testing::current_url(app, "main"), stored);
    EXPECT_EQ(settings_bytes(), settings_text(next));
    // The keyboard is back in the draft.
    ASSERT_TRUE(type_text(" sigue"));
    EXPECT_TRUE(wait_until([&] { return field_value(app) == "\"borrador sigue\""; }, 10s))
        << field_value(app);

    // Recargar: asked again; this time the user leaves, and the page loads again.
    ASSERT_TRUE(activate_own_item(app, "main", "reload"));
    ASSERT_TRUE(wait_for_shown(app, leave_question, 20s));
    pump_for(4s);
    EXPECT_EQ(installation.count("/attack"), 1u);
    press("alt+s");
    ASSERT_TRUE(wait_until([&] { return installation.count("/attack") == 2; }, 20s));
    ASSERT_TRUE(wait_for_page(app, "main", stored, 20s));
    ASSERT_TRUE(wait_js(app, "main", "return document.getElementById('texto')?.value === ''"));

    // A draft again, a server change again: the user leaves, and the window goes there.
    ASSERT_EQ(js(app, "main", "document.getElementById('texto').focus(); return 1"), "1");
    press(app, "main", "x");
    ASSERT_TRUE(wait_until([&] { return field_value(app) == "\"x\""; }, 10s));
    change_server(app, next);
    ASSERT_TRUE(wait_for_shown(app, leave_question, 20s));
    press("alt+s");
    EXPECT_TRUE(wait_for_page(app, "main", next, 20s));
  });
}

TEST_F(ProgramTest, TypingGoesBackToTheFieldAfterEveryDialogAndAboutIsNeverBlocked) {
  StandIn installation(draft_script);
  const std::string address = installation.url("/attack");
  const auto about = std::vector<std::string>{about_message, "Aceptar"};
  run_program([&](shell::App& app) {
    // The connection page's own field, after About over it.
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    ASSERT_TRUE(type_text("http"));
    ASSERT_TRUE(activate_own_item(app, "onboarding", "about"));
    ASSERT_TRUE(wait_for_shown(app, about));
    press("Return");
    ASSERT_TRUE(nothing_shown(app));
    ASSERT_TRUE(type_text("s://"));
    EXPECT_TRUE(
        wait_js(app, "onboarding", "return document.getElementById('url').value === 'https://'"))
        << js(app, "onboarding", "return document.getElementById('url').value");

    type_address(app, "onboarding", address);
    click(app, "onboarding", "conectar");
    ASSERT_TRUE(wait_for_switch(app, address));
    ASSERT_TRUE(wait_js(app, "main", "return document.getElementById('texto') !== null"));
    ASSERT_EQ(js(app, "main", "document.getElementById('texto').focus(); return 1"), "1");
    press(app, "main", "a b");
    ASSERT_TRUE(wait_until([&] { return field_value(app) == "\"ab\""; }, 10s));

    // Each dialog answered with the keyboard, then typing goes on where it was.
    enum class Block { offered, not_offered, either };
    struct Step {
      const char* name;
      const char* trigger;  // "about": the menu's About; "": shown already; else the page's script
      std::vector<std::string> shows;
      Block block;
      std::vector<std::string> keys;
      const char* typed;           // nullptr: no typing after it
      bool deaf_at_first = false;  // takes no input for a moment after it shows
    };
    const Step steps[] = {
        {"about", "about", about, Block::not_offered, {"Return"}, "c"},
        {"alert",
         "setTimeout(() => alert('Guardado'))",
         {"Guardado"},
         Block::not_offered,
         {"Return"},
         "d"},
        {"confirm",
         "setTimeout(() => confirm('¿Seguro?'))",
         {"¿Seguro?"},
         Block::either,
         {"Escape"},
         "e"},
        // Right after the page's dialogs and twice in a row, ours offers nothing to block.
        {"about-again", "about", about, Block::not_offered, {"Return"}, "f"},
        {"about-third", "about", about, Block::not_offered, {"Return"}, "g"},
        {"first-of-two",
         "setTimeout(() => { alert('Uno'); alert('Otra vez'); })",
         {"Uno"},
         Block::either,
         {"Return"},
         nullptr},
        {"page-blocked", "", {"Otra vez", block_label}, Block::offered, {"alt+i", "Return"}, "h"},
        // The page can open no dialog now; ours still shows.
        {"about-blocked-page", "about", about, Block::not_offered, {"Return"}, "i"},
        {"permission",
         "setTimeout(() => navigator.geolocation.getCurrentPosition(() => {}, () => {}))",
         {"Bloquear", "Permitir"},
         Block::not_offered,
         {"Escape"},
         "j",
         true},
    };
    std::string expected = "ab";
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      const std::string trigger = step.trigger;
      if (trigger == "about") {
        ASSERT_TRUE(activate_own_item(app, "main", "about"));
      } else if (!trigger.empty()) {
        js(app, "main", trigger + "; return 1");
      }
      auto shown = wait_for_shown(app, step.shows);
      ASSERT_TRUE(shown);
      if (step.deaf_at_first) {
        ASSERT_TRUE(wait_until(
            [&] {
              shown = wait_for_shown(app, step.shows, 1s);
              return shown && !shown->enabled.empty();
            },
            10s));
      }
      const auto offered = std::ranges::count(shown->texts, block_label) == 1;
      if (step.block != Block::either) {
        EXPECT_EQ(offered, step.block == Block::offered);
      }
      for (const auto& key : step.keys) press(key);
      if (step.typed == nullptr) continue;
      ASSERT_TRUE(nothing_shown(app));
      ASSERT_TRUE(type_text(step.typed));
      expected += step.typed;
      EXPECT_TRUE(wait_until([&] { return field_value(app) == "\"" + expected + "\""; }, 10s))
          << field_value(app);
    }
    // Blocked, the page's own dialog is answered without a word.
    EXPECT_EQ(js(app, "main", "return confirm('¿Nada?')"), "false");
  });
}

}  // namespace
}  // namespace kivo::e2e
