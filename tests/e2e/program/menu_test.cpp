// The application menu's actions in real windows: reload, open in the browser, About, and the
// standard editing items on the connection page's address field. ("change" is with the
// connection windows.)
#include <nlohmann/json.hpp>

#include "fixture.h"
#include "program_fixture.h"
#include "shell/testing/testing.h"
#include "shell/testing/testing_extra.h"
#include "windows/connection_windows.h"

namespace kivo::e2e {
namespace {

using shell::testing::activate_own_item;
using shell::testing::wait_until;

// Types the address on the onboarding page and saves it, as on a first start.
bool first_run(shell::App& app, const std::string& address) {
  // Returns a bool because gtest's ASSERT macros only compile in functions returning void; callers
  // wrap the call in ASSERT_TRUE. The onboarding window must already be open.
  if (!connection_page_ready(app, "onboarding")) return false;
  type_address(app, "onboarding", address);
  click(app, "onboarding", "conectar");
  return wait_for_switch(app, address);
}

// Tells a reload of the current page from a return to the stored one by the request counts:
// /csp-otra goes from 1 to 2 while /csp-inicio stays at 1.
TEST_F(ProgramTest, ReloadReloadsWhatTheMainWindowShowsNowEvenUnderAStrictPolicy) {
  StandIn installation;
  const std::string stored = installation.url("/csp-inicio");
  store(stored);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", stored, 20s));
    // The user has moved on from the stored address.
    js(app, "main", "location.href = '/csp-otra'; return true;");
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", installation.url("/csp-otra"), 20s));
    ASSERT_EQ(installation.count("/csp-otra"), 1u);
    // The mark lives on the page's window object, so it lasts only as long as this document. It
    // has to be set after /csp-otra has loaded, or the navigation itself would wipe it.
    js(app, "main", "window.samePage = true; return true;");

    ASSERT_TRUE(activate_own_item(app, "main", "reload"));
    ASSERT_TRUE(wait_until([&] { return installation.count("/csp-otra") == 2; }, 20s));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", installation.url("/csp-otra"), 20s));
    // Polled, because the address is the same before and after the reload, so the wait for the
    // page above can't tell the old document from the new one.
    EXPECT_TRUE(wait_js(app, "main", "return window.samePage === undefined"));
    // The page's inline script still has not run, so the reload worked with the policy in force.
    EXPECT_EQ(js(app, "main", "return window.inlineRan === undefined"), "true");
    // Leaves time for a late extra request, so that the exact counts below mean something.
    settle();
    EXPECT_EQ(installation.count("/csp-inicio"), 1u);
    EXPECT_EQ(installation.count("/csp-otra"), 2u);
  });
}

// Activates both items twice over in effect: first with only the onboarding window open and
// nothing stored, where neither may act, then "open" again once a server is saved.
TEST_F(ProgramTest, ReloadAndOpenWaitForAMainWindowAndAStoredAddress) {
  StandIn installation;
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    type_address(app, "onboarding", "a medio escribir");
    // A reload would lose this mark and the half-typed text; the check below needs both to
    // survive.
    js(app, "onboarding", "window.samePage = true; return true;");
    ASSERT_TRUE(activate_own_item(app, "onboarding", "reload"));
    ASSERT_TRUE(activate_own_item(app, "onboarding", "open"));
    settle();
    EXPECT_EQ(js(app, "onboarding",
                 "return [window.samePage === true, document.getElementById('url').value]"),
              R"([true,"a medio escribir"])");
    EXPECT_EQ(opener_log(), "");

    ASSERT_TRUE(first_run(app, installation.url("/app")));
    ASSERT_TRUE(activate_own_item(app, "main", "open"));
    ASSERT_TRUE(wait_until([&] { return !opener_log().empty(); }, 10s));
    // The wait above ends at the first output. Settling lets a second launch reach the log, where
    // the comparison of the whole text would catch it.
    settle();
    EXPECT_EQ(opener_log(), "argc=1\n" + installation.url("/app") + "\n");
  });
}

TEST_F(ProgramTest, AboutShowsItsMessageOverMainElseOnboarding) {
  StandIn installation;
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    // The recorder must be in place before About is activated. It holds a pointer to the list of
    // messages, hence the double dereference when comparing.
    auto onboarding = shell::testing::record_dialogs(app, "onboarding");
    ASSERT_TRUE(onboarding);
    ASSERT_TRUE(activate_own_item(app, "onboarding", "about"));
    ASSERT_TRUE(wait_until([&] { return !(*onboarding)->empty(); }, 10s));
    EXPECT_EQ(**onboarding, std::vector<std::string>{std::string(about_message)});
    // The page goes on once the box is dismissed.
    EXPECT_EQ(js(app, "onboarding", "return document.getElementById('url') !== null"), "true");

    ASSERT_TRUE(first_run(app, installation.url("/app")));
    auto main = shell::testing::record_dialogs(app, "main");
    ASSERT_TRUE(main);
    // Both windows at once: the main window is the one that speaks.
    ASSERT_TRUE(windows::create_onboarding(app));
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    // This is a newly created window, so it needs a recorder of its own; the earlier one belonged
    // to the window of the first start.
    onboarding = shell::testing::record_dialogs(app, "onboarding");
    ASSERT_TRUE(onboarding);
    // Activated from the onboarding window on purpose: the message must still go to main.
    ASSERT_TRUE(activate_own_item(app, "onboarding", "about"));
    ASSERT_TRUE(wait_until([&] { return !(*main)->empty(); }, 10s));
    settle();
    EXPECT_EQ(**main, std::vector<std::string>{std::string(about_message)});
    EXPECT_TRUE((*onboarding)->empty());
  });
}

TEST_F(ProgramTest, AboutShowsNothingWhenOnlyTheSettingsWindowIsOpen) {
  StandIn installation;
  run_program([&](shell::App& app) {
    ASSERT_TRUE(first_run(app, installation.url("/app")));
    ASSERT_TRUE(activate_own_item(app, "main", "change"));
    ASSERT_TRUE(wait_until([&] { return app.window("settings") != nullptr; }, 5s));
    ASSERT_TRUE(connection_page_ready(app, "settings"));
    auto settings = shell::testing::record_dialogs(app, "settings");
    ASSERT_TRUE(settings);
    // Main is closed only after settings is open, so the program is never without a window and
    // settings ends up as the only one.
    app.window("main")->request_close();
    ASSERT_TRUE(wait_until([&] { return app.window("main") == nullptr; }, 10s));

    ASSERT_TRUE(activate_own_item(app, "settings", "about"));
    // Nothing can be waited for when the expected result is no dialog, so the test gives one time
    // to appear.
    settle();
    EXPECT_TRUE((*settings)->empty());
    EXPECT_EQ(shell::testing::window_labels(app), std::vector<std::string>{"settings"});
    EXPECT_FALSE(shell::testing::exit_requested(app));
  });
}

TEST_F(ProgramTest, EditItemsWorkOnTheAddressField) {
  run_program([&](shell::App& app) {
    using Kind = shell::MenuItem::Kind;
    const auto edit = [&](Kind kind) {
      return shell::testing::activate_standard_item(app, "onboarding", kind);
    };
    // Value and selection as JSON text, used for an exact comparison and to explain failures.
    const auto field = [&] {
      return js(app, "onboarding",
                "const f = document.getElementById('url');"
                "return [f.value, f.selectionStart, f.selectionEnd];");
    };
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    type_address(app, "onboarding", "https://servidor.example/app");

    // Copy a part, put the caret at the end, paste it there.
    js(app, "onboarding", "document.getElementById('url').setSelectionRange(8, 24); return true;");
    ASSERT_TRUE(edit(Kind::copy));
    js(app, "onboarding", "document.getElementById('url').setSelectionRange(28, 28); return true;");
    ASSERT_TRUE(edit(Kind::paste));
    EXPECT_TRUE(wait_js(app, "onboarding",
                        "return document.getElementById('url').value === "
                        "'https://servidor.example/appservidor.example'"))
        << field();

    // Select everything, cut it away, paste it back.
    ASSERT_TRUE(edit(Kind::select_all));
    // 28 characters plus the 16 pasted make 44, all selected.
    EXPECT_EQ(field(), R"(["https://servidor.example/appservidor.example",0,44])");
    // Cutting also replaces the copied host on the clipboard with the whole text, which is why the
    // next paste restores all 44 characters.
    ASSERT_TRUE(edit(Kind::cut));
    EXPECT_TRUE(wait_js(app, "onboarding", "return document.getElementById('url').value === ''"))
        << field();
    ASSERT_TRUE(edit(Kind::paste));
    EXPECT_TRUE(wait_js(app, "onboarding",
                        "return document.getElementById('url').value === "
                        "'https://servidor.example/appservidor.example'"))
        << field();

    // Undo takes the paste back, redo puts it in again.
    ASSERT_TRUE(edit(Kind::undo));
    // Empty again means that undo removed the paste alone and not the cut before it.
    EXPECT_TRUE(wait_js(app, "onboarding", "return document.getElementById('url').value === ''"))
        << field();
    // Must follow the undo directly, since a new edit in between would normally discard what can
    // be redone.
    ASSERT_TRUE(edit(Kind::redo));
    EXPECT_TRUE(wait_js(app, "onboarding",
                        "return document.getElementById('url').value === "
                        "'https://servidor.example/appservidor.example'"))
        << field();
  });
}

}  // namespace
}  // namespace kivo::e2e
