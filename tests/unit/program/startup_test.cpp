/*
 * Checks what a start of the program does: it installs the menu, reads the stored address and
 * opens the main window on it, or onboarding when there is no usable address or the main window
 * fails. The RecordingApp's log shows these steps in order. The last test reaches the same setup
 * through the builder, along with its page-call and menu hooks.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include "recording_app.h"
#include "server/settings.h"

namespace kivo::app {
namespace {

using testing::RecordingApp;
using testing::TempDir;

// An address without a scheme is read successfully but does not parse as a URL, so the attempt
// ends before "create main" is logged and onboarding opens instead. A failing menu is still logged
// and does not stop the start.
TEST(Setup, OpensExactlyOneFirstWindow) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    bool fail_menu;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"no file", std::nullopt, false, {"menu", "create onboarding"}},
      {"stored address",
       R"({"server_url": " https://a.example/app "})",
       false,
       {"menu", "create main"}},
      {"address without scheme",
       R"({"server_url": "a.example"})",
       false,
       {"menu", "create onboarding"}},
      {"unreadable file", "{", false, {"menu", "create onboarding"}},
      {"menu fails", R"({"server_url": "https://a.example"})", true, {"menu", "create main"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    RecordingApp app(dir.path());
    if (c.file) testing::write_file(dir.path() / "settings.json", *c.file);
    if (c.fail_menu) app.fail_menu = "no";
    setup(app);
    EXPECT_EQ(app.log, c.log) << c.name;
  }
  TempDir dir;
  RecordingApp app(dir.path());
  testing::write_file(dir.path() / "settings.json", R"({"server_url": " https://a.example/app "})");
  setup(app);
  // Handed over as read (trimmed), not normalised again.
  EXPECT_EQ(app.find("main")->spec().page, shell::Page::external("https://a.example/app"));
  // No file is written by a start.
  TempDir fresh;
  // The cfg folder does not exist beforehand; the start may create it but must leave it empty.
  RecordingApp first(fresh.path() / "cfg");
  setup(first);
  EXPECT_TRUE(std::filesystem::is_empty(fresh.path() / "cfg"));
}

TEST(Setup, FallsBackToOnboardingWhenTheMainWindowFails) {
  TempDir dir;
  RecordingApp app(dir.path());
  testing::write_file(dir.path() / "settings.json", R"({"server_url": "https://a.example"})");
  // The fault applies to every creation and attempts are logged before they fail, so the log shows
  // both windows being tried.
  app.fail_create = "no";
  setup(app);  // and the onboarding failure is dropped too
  EXPECT_EQ(app.log, (std::vector<std::string>{"menu", "create main", "create onboarding"}));
}

TEST(Setup, BuilderCarriesTheThreeHooks) {
  auto builder = make_builder();
  EXPECT_EQ(builder.menu_handlers.size(), 1u);
  TempDir dir;
  RecordingApp app(dir.path());
  // No address is stored in this directory, so the page's question is answered with null rather
  // than with an error.
  EXPECT_EQ(builder.page_calls(app, "get_server", shell::Json::object()),
            shell::Answer::reply(nullptr));
  builder.setup(app);
  EXPECT_EQ(app.log.front(), "menu");
  // The "change" menu item opens the settings window, even though no connection has been set up.
  builder.menu_handlers[0](app, {"change"});
  EXPECT_EQ(app.log.back(), "create settings");
}

}  // namespace
}  // namespace kivo::app
