// Sessions outlive the process: what the server stored in the first run comes back in the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "child_test.h"
#include "fixture.h"
#include "http_server.h"

namespace kivo::e2e {
namespace {

constexpr const char* child_url = "KIVO_E2E_SESSION_URL";

// One run of the application in a process of its own.
int run_child(const std::string& url) {
  return run_this_program("SessionChild.Run", {std::string(child_url) + "=" + url});
}

// Not a test of its own: the parent runs it in a child process, which alone registers it, so
// that it is never listed among the tests.
class SessionChild : public ::testing::Test {
  void TestBody() override {
    const std::string url = std::getenv(child_url);
    auto site = standard_site();
    const auto status =
        shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
          ASSERT_TRUE(app.create_window(external_window("main", url)));
          ASSERT_TRUE(shell::testing::wait_for_page(app, "main", url));
          ASSERT_TRUE(wait_js(app, "main", "return document.readyState === 'complete'"));
        });
    ASSERT_TRUE(status) << status.error();
  }
};

[[maybe_unused]] const bool child_registered =
    register_child_test<SessionChild>("SessionChild", child_url);

TEST(Sessions, CookiesSetInOneRunAreSentInTheNext) {
  HttpServer server([](const HttpRequest& request) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!request.headers.contains("cookie")) {
      headers.emplace_back("Set-Cookie", "sesion=abc123; Path=/; Max-Age=86400; HttpOnly");
    }
    return html("<!doctype html><title>instalación</title>", headers);
  });
  const std::string url = server.origin() + "/inicio";
  ASSERT_EQ(run_child(url), 0);
  ASSERT_EQ(run_child(url), 0);

  std::vector<std::string> cookies;
  for (const auto& request : server.requests()) {
    if (request.path == "/inicio") {
      cookies.push_back(request.headers.contains("cookie") ? request.headers.at("cookie") : "");
    }
  }
  EXPECT_EQ(cookies, (std::vector<std::string>{"", "sesion=abc123"}));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::getenv("XDG_DATA_HOME")) /
                                      "com.example.kivo-e2e" / "cookies.sqlite"));
}

}  // namespace
}  // namespace kivo::e2e
