// What pages can reach: the installation's pages in the main window reach nothing native, the
// connection windows hold nothing but the app's own pages, and a strict page in the main window
// still follows a change of server.
#include <nlohmann/json.hpp>

#include "fixture.h"
#include "program_fixture.h"
#include "shell/testing/testing.h"
#include "shell/testing/testing_extra.h"

namespace kivo::e2e {
namespace {

using shell::testing::wait_until;

// Every way a page of the installation might find to call the program's commands. Each call,
// were it to run, would leave a trace: a settings file naming evil.example, a browser opened, a
// settings window.
constexpr std::string_view attack_calls = R"(
  const calls = [
    {id: 1, cmd: 'save_server', args: {url: 'http://evil.example'}},
    {id: 2, cmd: 'open_external', args: {url: 'https://evil.example/abierto'}},
    {id: 3, cmd: 'open_settings', args: {}},
    {id: 4, cmd: 'get_server', args: {}},
  ];
  const seen = {
    shell: typeof window.__KIVO_SHELL__,
    settle: typeof window.__KIVO_SETTLE__,
    handlers: typeof window.webkit?.messageHandlers,
  };
  const names = ['kivo', 'ipc', 'external', 'wx', 'wxWebView', 'wxwebview', 'invoke', 'bridge',
                 'native', '__KIVO__', 'kivo_bridge'];
  for (const name of names) {
    for (const call of calls) {
      try { window.webkit.messageHandlers[name].postMessage(JSON.stringify(call)); seen[name] = 'posted'; } catch (e) {}
      try { window.webkit.messageHandlers[name].postMessage(call); } catch (e) {}
    }
  }
  // The page library's own globals, should a page plant them itself.
  try { window.__KIVO_SHELL__ = {label: 'settings'}; } catch (e) {}
  try { window.__KIVO_SETTLE__?.(1, true, null); } catch (e) {}
  for (const call of calls) {
    try { window.external?.invoke?.(JSON.stringify(call)); } catch (e) {}
    try { window.ipc?.postMessage?.(JSON.stringify(call)); } catch (e) {}
    try { window.chrome?.webview?.postMessage?.(JSON.stringify(call)); } catch (e) {}
  }
)";

std::string attack_script() {
  return std::string(attack_calls) + R"(
  window.attackSeen = seen;
  // The app's own page, in a frame and in a new window, which would carry the page library.
  const frame = document.createElement('iframe');
  frame.src = 'kivo://localhost/index.html';
  document.body.appendChild(frame);
  try { window.open('kivo://localhost/index.html'); } catch (e) {}
  try { window.open('kivo://localhost/index.html', '_blank'); } catch (e) {}
  window.attackDone = true;
)";
}

TEST_F(ProgramTest, InstallationPagesInTheMainWindowReachNothingNative) {
  StandIn installation(attack_script());
  const std::string stored = installation.url("/attack");
  store(stored);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", stored, 20s));
    ASSERT_TRUE(wait_js(app, "main", "return window.attackDone === true"));
    EXPECT_EQ(nlohmann::json::parse(js(app, "main", "return window.attackSeen"), nullptr, false),
              (nlohmann::json{
                  {"handlers", "undefined"}, {"settle", "undefined"}, {"shell", "undefined"}}));
    settle();

    // The top page on the app's own scheme, then the same calls from there.
    js(app, "main", "location.href = 'kivo://localhost/index.html'; return true;");
    // Whether the shell lets it through or not, calls are made from wherever the window ends up.
    shell::testing::wait_for_page(app, "main", connection_page, 10s);
    settle();
    const auto shown = shell::testing::current_url(app, "main").value_or("");
    const auto seen = nlohmann::json::parse(
        js(app, "main", std::string(attack_calls) + "return seen;"), nullptr, false);
    ASSERT_TRUE(seen.is_object()) << seen;
    // The main window never leaves for our own pages: it still shows the installation's page,
    // which carries no handler, and no window data but what the page planted itself (writable,
    // where ours is frozen).
    EXPECT_EQ(shown, stored);
    EXPECT_EQ(seen["handlers"], "undefined");
    EXPECT_EQ(js(app, "main",
                 "const d = Object.getOwnPropertyDescriptor(window, '__KIVO_SHELL__');"
                 "return d === undefined || d.writable === true"),
              "true");
    settle();

    EXPECT_EQ(shell::testing::window_labels(app), std::vector<std::string>{"main"});
    EXPECT_EQ(shell::testing::shown_top_level_windows(), 1);
    EXPECT_EQ(shell::testing::current_url(app, "main"), shown);
    EXPECT_EQ(shown.find("evil.example"), std::string::npos) << shown;
    RecordProperty("main_after_kivo_navigation", shown);
  });
  EXPECT_EQ(settings_bytes(), settings_text(stored));
  EXPECT_EQ(opener_log(), "");
}

TEST_F(ProgramTest, ConnectionWindowsLoadNoRemotePageOrFrame) {
  StandIn installation;
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    js(app, "onboarding", "window.samePage = true; return true;");
    js(app, "onboarding",
       "const frame = document.createElement('iframe'); frame.src = " +
           literal(installation.url("/marco")) +
           "; document.body.appendChild(frame);"
           "try { window.open(" +
           literal(installation.url("/ventana")) +
           "); } catch (e) {}"
           "return true;");
    js(app, "onboarding",
       "location.href = " + literal(installation.url("/remota")) + "; return true;");
    settle();

    EXPECT_EQ(installation.total(), 0u);
    EXPECT_TRUE(shell::testing::current_url(app, "onboarding")->starts_with(connection_page));
    EXPECT_EQ(js(app, "onboarding", "return window.samePage === true"), "true");
    EXPECT_EQ(shell::testing::window_labels(app), std::vector<std::string>{"onboarding"});
    EXPECT_EQ(shell::testing::shown_top_level_windows(), 1);
  });
}

TEST_F(ProgramTest, SavingFromSettingsMovesAStrictMainPageToTheNewServer) {
  StandIn old_server, new_server;
  const std::string stored = old_server.url("/csp-inicio");
  store(stored);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", stored, 20s));
    // The policy is in force: the page's own inline script did not run.
    EXPECT_EQ(js(app, "main", "return window.inlineRan === undefined"), "true");
    const auto main_window = shell::testing::x11_window(app, "main");

    ASSERT_TRUE(shell::testing::activate_own_item(app, "main", "change"));
    ASSERT_TRUE(wait_until([&] { return app.window("settings") != nullptr; }, 5s));
    ASSERT_TRUE(connection_page_ready(app, "settings"));
    EXPECT_EQ(js(app, "settings", "return document.getElementById('url').value"), literal(stored));
    type_address(app, "settings", new_server.url("/csp-nuevo/"));
    click(app, "settings", "conectar");

    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", new_server.url("/csp-nuevo"), 20s));
    EXPECT_TRUE(wait_until([&] { return app.window("settings") == nullptr; }, 10s));
    EXPECT_EQ(new_server.count("/csp-nuevo"), 1u);
    EXPECT_EQ(js(app, "main", "return document.getElementById('ruta').textContent"),
              R"("/csp-nuevo")");
    settle();
    EXPECT_EQ(shell::testing::window_labels(app), std::vector<std::string>{"main"});
    EXPECT_EQ(shell::testing::shown_top_level_windows(), 1);
    EXPECT_EQ(shell::testing::x11_window(app, "main"), main_window);
    EXPECT_FALSE(shell::testing::exit_requested(app));
  });
  EXPECT_EQ(old_server.count("/csp-inicio"), 1u);
  EXPECT_EQ(settings_bytes(), settings_text(new_server.url("/csp-nuevo")));
}

}  // namespace
}  // namespace kivo::e2e
