// A site's permission is asked once, in our own dialog, and the answer holds after a restart:
// for notifications WebKit knows it before the page asks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"

namespace kivo::e2e {
namespace {

constexpr const char* child_url = "KIVO_E2E_PERMISSIONS_URL";
constexpr const char* child_run = "KIVO_E2E_PERMISSIONS_RUN";

// One run of the application in a process of its own.
int run_child(const std::string& url, const std::string& run) {
  return run_this_program("PermissionsChild.Run",
                          {std::string(child_url) + "=" + url, std::string(child_run) + "=" + run});
}

// Not a test of its own: the parent runs it in a child process, which alone registers it, so
// that it is never listed among the tests. First to answer, then to see the answers kept.
class PermissionsChild : public ::testing::Test {
  void TestBody() override {
    const std::string url = std::getenv(child_url);
    const std::string run = std::getenv(child_run);
    const bool first = run == "first";
    const std::string site = url.substr(7, url.find('/', 7) - 7);
    auto files = standard_site();
    const auto status =
        shell::testing::run_app({}, test_context(files.table()), [&](shell::App& app) {
          ASSERT_TRUE(app.create_window(external_window("main", url)));
          ASSERT_TRUE(shell::testing::wait_for_page(app, "main", url));
          EXPECT_EQ(js(app, "main", "return window.initial"),
                    first ? "\"default\"" : "\"granted\"");
          js(app, "main", "window.notifications = Notification.requestPermission(); return null");
          if (first) {
            const auto asked = wait_for_shown(
                app,
                {"¿Permitir que " + site + " te envíe notificaciones?", "Permitir", "Bloquear"});
            ASSERT_TRUE(asked);
            EXPECT_EQ(asked->title, "KIVO");
            EXPECT_TRUE(screenshot("permission-notifications"));
            press("alt+p");
          }
          EXPECT_EQ(js(app, "main", "return await window.notifications"), "\"granted\"");

          js(app, "main",
             "window.location_error = new Promise((resolve) => navigator.geolocation"
             ".getCurrentPosition(() => resolve('position'), (error) => resolve(error.code)));"
             "return null");
          if (first) {
            ASSERT_TRUE(wait_for_shown(app, {"¿Permitir que " + site + " conozca tu ubicación?"}));
            press("alt+b");
          }
          EXPECT_EQ(js(app, "main", "return await window.location_error"),
                    "1");  // PERMISSION_DENIED
          // Nothing was left on screen, and in the second run nothing was shown at all.
          EXPECT_TRUE(shell::testing::shown_windows(app).empty());
        });
    ASSERT_TRUE(status) << status.error();
  }
};

[[maybe_unused]] const bool child_registered = [] {
  if (std::getenv(child_url) == nullptr || std::getenv(child_run) == nullptr) return false;
  ::testing::RegisterTest("PermissionsChild", "Run", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> ::testing::Test* { return new PermissionsChild; });
  return true;
}();

TEST(Permissions, AnsweredOnceAndNotAskedAgainAfterARestart) {
  HttpServer server([](const HttpRequest&) {
    return html(R"(<!doctype html><title>Permisos</title>
      <script>window.initial = Notification.permission;</script>)");
  });
  const std::string url = server.origin() + "/";
  ASSERT_EQ(run_child(url, "first"), 0);
  ASSERT_EQ(run_child(url, "second"), 0);

  std::ifstream stored(std::filesystem::path(std::getenv("XDG_DATA_HOME")) /
                       "com.example.kivo-e2e" / "site-permissions.json");
  const auto json = nlohmann::json::parse(stored, nullptr, false);
  EXPECT_EQ(json["sites"][server.origin()],
            (nlohmann::json{{"notifications", "allow"}, {"geolocation", "block"}}));
}

}  // namespace
}  // namespace kivo::e2e
