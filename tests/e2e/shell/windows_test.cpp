// Windows as the program asks for them: found by label, sized by their content area, centred,
// fixed-size when asked, closed like the close button, and the loop's end with the last one.
#include <gtest/gtest.h>

#include "fixture.h"

namespace kivo::e2e {
namespace {

using shell::testing::run_app;
using shell::testing::wait_until;
using shell::testing::window_state;

TEST(Windows, CreatedWithTitleSizesResizeFlagAndCentring) {
  auto site = standard_site();
  std::optional<shell::testing::WindowState> main, settings;
  std::string duplicate_error;
  int display_width = 0, display_height = 0;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    auto main_spec = external_window("main", "about:blank");
    main_spec.inner = {1280, 820};
    main_spec.min_inner = {900, 600};
    ASSERT_TRUE(app.create_window(main_spec));
    ASSERT_TRUE(app.create_window(packaged_window("settings", "KIVO · Cambiar servidor")));
    const auto again = app.create_window(packaged_window("settings"));
    ASSERT_FALSE(again);
    duplicate_error = again.error();

    // The window system may settle sizes after mapping; wait for what was asked, then look.
    wait_until(
        [&] {
          const auto state = window_state(app, "settings");
          return state && state->client == shell::Size{540, 700};
        },
        5s);
    main = window_state(app, "main");
    settings = window_state(app, "settings");
    const auto screen = shell::testing::screen_size();
    display_width = screen.width;
    display_height = screen.height;

    ASSERT_NE(app.window("main"), nullptr);
    EXPECT_EQ(app.window("main")->label(), "main");
    EXPECT_EQ(app.window("onboarding"), nullptr);
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, 0);

  ASSERT_TRUE(main && settings);
  EXPECT_EQ(main->title, "KIVO");
  EXPECT_EQ(main->client, (shell::Size{1280, 820}));
  EXPECT_EQ(main->min_client, (shell::Size{900, 600}));
  EXPECT_TRUE(main->resizable);
  EXPECT_TRUE(main->maximizable);

  EXPECT_EQ(settings->title, "KIVO · Cambiar servidor");
  EXPECT_EQ(settings->client, (shell::Size{540, 700}));
  EXPECT_EQ(settings->min_client, (shell::Size{440, 620}));
  EXPECT_FALSE(settings->resizable);
  EXPECT_FALSE(settings->maximizable);
  EXPECT_TRUE(settings->shown);
  EXPECT_TRUE(settings->has_icon);
  // Centred on the screen: equal margins, give or take the rounding of an odd difference.
  EXPECT_NEAR(settings->x, (display_width - settings->outer.width) / 2.0, 1);
  EXPECT_NEAR(settings->y, (display_height - settings->outer.height) / 2.0, 1);

  EXPECT_NE(duplicate_error.find("settings"), std::string::npos) << duplicate_error;
}

TEST(Windows, AClosedWindowIsAbsentAndTheLastCloseEndsTheLoop) {
  auto site = standard_site();
  bool ended_with_one_left = true;
  bool absent_while_closing = false;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", "about:blank")));
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));

    app.window("onboarding")->request_close();
    // Posted: nothing changes until the loop runs.
    EXPECT_NE(app.window("onboarding"), nullptr);
    ASSERT_TRUE(wait_until([&] { return app.window("onboarding") == nullptr; }, 5s));
    ended_with_one_left = shell::testing::exit_requested(app);

    // The same label can be used again at once.
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
    app.window("onboarding")->request_close();
    app.window("main")->request_close();
    ASSERT_TRUE(wait_until([&] { return app.window("main") == nullptr; }, 5s));
    absent_while_closing = app.window("onboarding") == nullptr;
    EXPECT_TRUE(shell::testing::exit_requested(app));
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, 0);
  EXPECT_FALSE(ended_with_one_left);
  EXPECT_TRUE(absent_while_closing);
}

TEST(Windows, FocusRequestRaisesAndFocusesThePage) {
  auto site = standard_site();
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
    ASSERT_TRUE(app.create_window(packaged_window("settings")));
    ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
    ASSERT_TRUE(wait_js(app, "settings", "return window.appLoaded === true"));
    // The last window created has the focus; asking for the other moves it there.
    EXPECT_TRUE(wait_js(app, "settings", "return document.hasFocus()"));
    app.window("onboarding")->request_focus();
    EXPECT_TRUE(wait_js(app, "onboarding", "return document.hasFocus()"));
    EXPECT_TRUE(wait_js(app, "settings", "return !document.hasFocus()"));
  });
  ASSERT_TRUE(status) << status.error();
}

}  // namespace
}  // namespace kivo::e2e
