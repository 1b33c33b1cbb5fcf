// A server's question for a user name and password comes up in our own Spanish dialog, naming the
// site that asks, answered with real keys; "Recordar" keeps the answer in the desktop's secret
// store, never in a file of ours, and the next run signs in without a question. Without a secret
// store the dialog says that it cannot remember, and still signs in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "child_test.h"
#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"
#include "private_bus.h"
#include "shown_texts.h"

namespace kivo::e2e {
namespace {

namespace fs = std::filesystem;
using shell::testing::ShownWindow;

constexpr const char* realm = "Zona KIVO";
// "ana:secreta"
constexpr const char* good_authorization = "Basic YW5hOnNlY3JldGE=";
constexpr const char* child_url = "KIVO_E2E_SIGN_IN_URL";

HttpResponse guarded(const HttpRequest& request) {
  const auto it = request.headers.find("authorization");
  if (it != request.headers.end() && it->second == good_authorization) {
    return html("<!doctype html><title>Dentro</title><p id=dentro>Dentro</p>");
  }
  auto refused = html("<!doctype html><title>Sin permiso</title><p id=fuera>Sin permiso</p>");
  refused.status = 401;
  refused.headers = {{"WWW-Authenticate", std::string("Basic realm=\"") + realm + "\""}};
  return refused;
}

std::size_t authorized(const HttpServer& server) {
  std::size_t count = 0;
  for (const auto& request : server.requests()) {
    const auto it = request.headers.find("authorization");
    count += it != request.headers.end() && it->second == good_authorization ? 1 : 0;
  }
  return count;
}

bool in_any_file(const fs::path& dir, const std::string& text) {
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.find(text) != std::string::npos) return true;
  }
  return false;
}

// A later run, in a process of its own: signs in with what the secret store keeps, asking nobody.
class SignInChild : public ::testing::Test {
  void TestBody() override {
    const std::string url = std::getenv(child_url);
    auto site = standard_site();
    bool asked = false;
    const auto status =
        shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
          ASSERT_TRUE(app.create_window(external_window("main", url)));
          EXPECT_TRUE(shell::testing::wait_until(
              [&] {
                asked = asked || !shell::testing::shown_windows(app).empty();
                return !asked &&
                       shell::testing::eval_js(
                           app, "main", "return !!document.getElementById('dentro')") == "true";
              },
              15s));
        });
    ASSERT_TRUE(status) << status.error();
    EXPECT_FALSE(asked);
  }
};

[[maybe_unused]] const bool child_registered =
    register_child_test<SignInChild>("SignInChild", child_url);

TEST(SignIn, AskedInSpanishAnsweredWithRealKeysAndRememberedInTheSecretStore) {
  const fs::path home = fs::path(std::getenv("XDG_CONFIG_HOME")).parent_path();
  auto bus = PrivateBus::start(home / "session", PrivateBus::Secrets::keyring);
  ASSERT_TRUE(bus) << bus.error();
  HttpServer server(guarded);
  const std::string site = "127.0.0.1:" + std::to_string(server.port());

  const std::vector<std::string> attributes = {
      "application", "com.example.kivo-e2e",        "kind",  "http", "host", "127.0.0.1",
      "port",        std::to_string(server.port()), "realm", realm,  "user", "ana"};
  std::optional<std::string> kept;

  auto shell_site = standard_site();
  std::optional<ShownWindow> first, again;
  const auto status =
      shell::testing::run_app({}, test_context(shell_site.table()), [&](shell::App& app) {
        ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/privado")));
        first = wait_for_saying(app, "«" + site + "» pide un usuario y una contraseña.", 15s);
        ASSERT_TRUE(first);
        EXPECT_TRUE(screenshot("sign-in-asked"));
        // A wrong password first, with "Recordar" ticked.
        EXPECT_TRUE(type_text("ana"));
        EXPECT_TRUE(press("Tab"));
        EXPECT_TRUE(type_text("mala"));
        EXPECT_TRUE(press("alt+r"));
        EXPECT_TRUE(press("Return"));
        again = wait_for_saying(app, "El usuario o la contraseña no son correctos", 15s);
        ASSERT_TRUE(again);
        EXPECT_TRUE(screenshot("sign-in-asked-again"));
        // The user name stays; the keyboard is in the password.
        EXPECT_TRUE(type_text("secreta"));
        EXPECT_TRUE(press("Return"));
        EXPECT_TRUE(wait_js(app, "main", "return !!document.getElementById('dentro')", 15s));
        EXPECT_TRUE(shell::testing::shown_windows(app).empty());
        // Written while the loop runs: the store answers through it.
        shell::testing::wait_until(
            [&] {
              kept = (*bus)->lookup(attributes);
              return kept == "secreta";
            },
            10s);
      });
  ASSERT_TRUE(status) << status.error();

  ASSERT_TRUE(first && again);
  EXPECT_EQ(first->title, "KIVO");
  EXPECT_TRUE(says(*first, std::string("El sitio dice: «") + realm + "»"));
  for (const char* label : {"Usuario", "Contraseña", "Recordar", "Iniciar sesión", "Cancelar"}) {
    EXPECT_TRUE(says(*first, label)) << label;
  }
  EXPECT_TRUE(first->ticked.empty());
  EXPECT_TRUE(says(*again, "ana"));
  EXPECT_EQ(again->ticked, std::vector<std::string>{"Recordar"});

  // In the desktop's secret store, under our identifier; in no file of ours.
  EXPECT_EQ(kept, "secreta");
  for (const char* dir : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    EXPECT_FALSE(in_any_file(std::getenv(dir), "secreta")) << dir;
  }

  // The next run signs in with it, asking nobody.
  const auto before = authorized(server);
  EXPECT_EQ(run_this_program("SignInChild.Run",
                             {std::string(child_url) + "=" + server.origin() + "/privado"}),
            0);
  EXPECT_GT(authorized(server), before);
}

TEST(SignIn, WithoutASecretStoreTheDialogSaysSoAndStillSignsIn) {
  const fs::path home = fs::path(std::getenv("XDG_CONFIG_HOME")).parent_path();
  // A session bus with no secret service on it, and none to start.
  auto bus = PrivateBus::start(home / "session", PrivateBus::Secrets::none);
  ASSERT_TRUE(bus) << bus.error();
  HttpServer server(guarded);
  const std::string asks =
      "«127.0.0.1:" + std::to_string(server.port()) + "» pide un usuario y una contraseña.";

  auto site = standard_site();
  std::optional<ShownWindow> shown;
  std::string cancelled;
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/privado")));
    shown = wait_for_saying(app, asks, 15s);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(screenshot("sign-in-without-secret-store"));
    // Cancelled: the server's own answer shows.
    EXPECT_TRUE(press("Escape"));
    EXPECT_TRUE(wait_js(app, "main", "return !!document.getElementById('fuera')", 15s));
    cancelled = js(app, "main", "return document.title");

    app.window("main")->eval("location.reload()");
    ASSERT_TRUE(wait_for_saying(app, asks, 15s));
    EXPECT_TRUE(press("alt+r"));  // offered disabled: does nothing
    EXPECT_TRUE(type_text("ana"));
    EXPECT_TRUE(press("Tab"));
    EXPECT_TRUE(type_text("secreta"));
    EXPECT_TRUE(press("Return"));
    EXPECT_TRUE(wait_js(app, "main", "return !!document.getElementById('dentro')", 15s));
  });
  ASSERT_TRUE(status) << status.error();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(says(*shown, "no tiene un almacén de contraseñas"));
  EXPECT_TRUE(shown->ticked.empty());
  EXPECT_EQ(cancelled, "\"Sin permiso\"");
  EXPECT_GE(authorized(server), 1u);
}

}  // namespace
}  // namespace kivo::e2e
