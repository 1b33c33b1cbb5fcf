// Packaged pages under kivo://localhost, served from the asset table by the shared scheme.
#include <gtest/gtest.h>

#include "fixture.h"

namespace kivo::e2e {
namespace {

using shell::testing::run_app;
using shell::testing::wait_until;

TEST(PackagedPages, ServedUnderTheAppSchemeWithTheirContentTypes) {
  auto site = standard_site();
  std::map<std::string, std::string> seen;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
    // A module script runs only when served with a JavaScript type.
    ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
    seen["url"] = js(app, "onboarding", "return location.href");
    seen["title"] = js(app, "onboarding", "return document.title");
    // A style sheet applies only when served as text/css.
    seen["color"] =
        js(app, "onboarding", "return getComputedStyle(document.getElementById('mensaje')).color");
    seen["types"] = js(app, "onboarding", R"(
      const types = [];
      for (const path of ['/index.html', '/assets/app.js', '/assets/app.css', '/frame.html']) {
        const response = await fetch(path);
        types.push(response.status + ' ' + response.headers.get('content-type'));
      }
      return types;)");
    seen["fallback"] = js(app, "onboarding", R"(
      const response = await fetch('/no/such/page');
      return (await response.text()).includes('<title>Conexión</title>');)");
    seen["secure"] = js(app, "onboarding", "return window.isSecureContext");
    // Nothing before the page itself, so going back leads nowhere.
    seen["history"] = js(app, "onboarding", "return history.length");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(seen["url"], "\"kivo://localhost/index.html\"");
  EXPECT_EQ(seen["title"], "\"Conexión\"");
  EXPECT_EQ(seen["color"], "\"rgb(1, 2, 3)\"");
  EXPECT_EQ(seen["types"],
            R"(["200 text/html","200 text/javascript","200 text/css","200 text/html"])");
  EXPECT_EQ(seen["fallback"], "true");
  EXPECT_EQ(seen["secure"], "true");
  EXPECT_EQ(seen["history"], "1");
}

TEST(PackagedPages, StillLoadAfterTheFirstPackagedWindowHasClosed) {
  auto site = standard_site();
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    // Keeps the application alive while the packaged windows come and go.
    ASSERT_TRUE(app.create_window(external_window("main", "about:blank")));
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
    ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
    app.window("onboarding")->request_close();
    ASSERT_TRUE(wait_until([&] { return app.window("onboarding") == nullptr; }, 5s));
    // Let wx delete the closed window and its view.
    shell::testing::pump_for(shell::testing::scaled(300ms));

    ASSERT_TRUE(app.create_window(packaged_window("settings")));
    EXPECT_TRUE(wait_js(app, "settings", "return window.appLoaded === true"));
    EXPECT_EQ(js(app, "settings", "return document.getElementById('mensaje').textContent"),
              "\"Conectar\"");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace kivo::e2e
