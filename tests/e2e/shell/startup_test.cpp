// Starting the shell: the setup hook's moment, and a machine without a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"

namespace kivo::e2e {
namespace {

TEST(Startup, WithoutADisplayTheToolkitsReasonComesBack) {
  auto site = standard_site();
  // Both variables go, since a toolkit that speaks X11 and Wayland could start with either one.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  bool setup_ran = false;
  shell::Builder builder;
  builder.setup = [&](shell::App&) { setup_ran = true; };
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [](shell::App&) {});
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().find("DISPLAY"), std::string::npos) << status.error();
  // The hook must not run when the toolkit fails to start, as it would receive an application
  // without a display.
  EXPECT_FALSE(setup_ran);
}

TEST(Startup, SetupRunsOnceFromTheLoopBeforeAnythingElse) {
  auto site = standard_site();
  // Shared by the hook, the page-call handler and the body; the order of its entries is what the
  // test checks at the end.
  std::vector<std::string> log;
  shell::Builder builder;
  builder.setup = [&](shell::App& app) {
    log.push_back("setup");
    // The program's setup opens the first window; the handle works from here on.
    EXPECT_TRUE(app.create_window(packaged_window("onboarding")));
    EXPECT_EQ(app.package_info().version, "4.3.0");
    const auto config = app.app_config_dir();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->filename(), "com.example.kivo-e2e");
    EXPECT_EQ(config->parent_path(), std::filesystem::path(std::getenv("XDG_CONFIG_HOME")));
  };
  // Answers null to whatever command arrives, which the page's promise then yields as the JSON
  // text null.
  builder.page_calls = [&](shell::App&, std::string_view command, const shell::Json&) {
    log.push_back("call " + std::string(command));
    return std::optional(shell::Answer::reply(nullptr));
  };
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
        log.push_back("body");
        // The window opened in the hook can already be found by its label when the body begins.
        ASSERT_NE(app.window("onboarding"), nullptr);
        ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
        EXPECT_EQ(js(app, "onboarding", "return await invoke('ping')"), "null");
      });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, 0);
  // A single setup entry proves that the hook ran once, and its first place that it ran before the
  // body and before the page's call.
  EXPECT_EQ(log, (std::vector<std::string>{"setup", "body", "call ping"}));
}

TEST(Startup, WebsiteDataLivesInTheApplicationsDataDirectory) {
  auto site = standard_site();
  const std::filesystem::path data =
      std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "com.example.kivo-e2e";
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
    ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
    // Results come back as JSON text, so the string v is compared with its quotes. The write gives
    // the engine a reason to create its storage directory, which is polled for because it may
    // appear later.
    EXPECT_EQ(js(app, "onboarding", "localStorage.setItem('k', 'v'); return localStorage.k"),
              "\"v\"");
    EXPECT_TRUE(shell::testing::wait_until(
        [&] { return std::filesystem::exists(data / "localstorage"); }, 10s));
  });
  ASSERT_TRUE(status) << status.error();
  // Checked after the application has ended, so the cookie file has outlived the run.
  EXPECT_TRUE(std::filesystem::exists(data / "cookies.sqlite"));
}

}  // namespace
}  // namespace kivo::e2e
