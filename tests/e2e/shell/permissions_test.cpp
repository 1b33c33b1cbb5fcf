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

// The question, once it takes answers: it ignores input for a moment after it shows.
std::optional<shell::testing::ShownWindow> wait_for_answers(shell::App& app,
                                                            const std::string& question) {
  std::optional<shell::testing::ShownWindow> ready;
  shell::testing::wait_until(
      [&] {
        ready = wait_for_shown(app, {question, "Permitir", "Bloquear"}, 1s);
        return ready && ready->enabled.size() == 2;
      },
      10s);
  return ready && ready->enabled.size() == 2 ? ready : std::nullopt;
}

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
            const auto asked =
                wait_for_answers(app, "¿Permitir que " + site + " te envíe notificaciones?");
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
            ASSERT_TRUE(wait_for_answers(app, "¿Permitir que " + site + " conozca tu ubicación?"));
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

// A page that asks on the first press of a double-click must not get its answer from the second:
// the question shows away from the pointer and takes no input for a moment.
TEST(Permissions, ADoubleClickOnAPageThatAsksGrantsNothing) {
  HttpServer server([](const HttpRequest&) {
    return html(R"(<!doctype html><title>Doble clic</title>
      <body style="margin:0"><div id="zona" style="width:100vw;height:100vh"></div><script>
        window.answer = null;
        document.getElementById('zona').addEventListener('mousedown', () => {
          if (window.asked) return;
          window.asked = true;
          navigator.geolocation.getCurrentPosition(() => { window.answer = 'position'; },
                                                   (error) => { window.answer = error.code; });
        });
      </script></body>)");
  });
  const std::string host = server.origin().substr(7);
  const std::string question = "¿Permitir que " + host + " conozca tu ubicación?";
  auto site = standard_site();
  std::optional<shell::testing::ShownWindow> asked, later;
  int pointer_x = 0, pointer_y = 0;
  std::string answer;
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    const auto window = shell::testing::x11_window(app, "main");
    const auto state = shell::testing::window_state(app, "main");
    ASSERT_TRUE(window && state);
    // The middle of the window, where a question centred on it would put its buttons.
    pointer_x = state->x + state->client.width / 2;
    pointer_y = state->y + state->client.height / 2;
    // The second press comes once the question is up, as a slow double-click's does.
    ASSERT_TRUE(
        run_tool({"xdotool", "mousemove", std::to_string(pointer_x), std::to_string(pointer_y),
                  "click", "--repeat", "2", "--delay", "400", "1"}));
    asked = wait_for_shown(app, {question});
    ASSERT_TRUE(asked);
    EXPECT_TRUE(screenshot("permission-after-double-click"));
    // Still there, unanswered; once it takes answers, the user dismisses it.
    later = wait_for_answers(app, question);
    press("Escape");
    ASSERT_TRUE(wait_js(app, "main", "return window.answer !== null"));
    answer = js(app, "main", "return window.answer");
  });
  ASSERT_TRUE(status) << status.error();
  ASSERT_TRUE(asked && later);
  // Away from the pointer, and deaf to what came at once.
  EXPECT_FALSE(pointer_x >= asked->x && pointer_x < asked->x + asked->width &&
               pointer_y >= asked->y && pointer_y < asked->y + asked->height)
      << "pointer " << pointer_x << "," << pointer_y << " question " << asked->x << "," << asked->y
      << " " << asked->width << "x" << asked->height;
  EXPECT_EQ(answer, "1");  // PERMISSION_DENIED, for now
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(std::getenv("XDG_DATA_HOME")) /
                                       "com.example.kivo-e2e" / "site-permissions.json"));
}

}  // namespace
}  // namespace kivo::e2e
