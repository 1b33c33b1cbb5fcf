// The keys a user of a browser expects on a remote page, none of them a menu item: F5 and Ctrl+R
// reload, Ctrl+Shift+R past the cache (on our error page after a crash too), F11 full screen,
// Ctrl+P the print dialog.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"
#include "remote_windows.h"
#include "shell/testing/testing_extra.h"

namespace kivo::e2e {
namespace {

using shell::testing::wait_until;
using shell::testing::window_state;

// Whether the request asked past every cache, as a reload that bypasses it does.
bool past_the_cache(const HttpRequest& request) {
  const auto it = request.headers.find("cache-control");
  return it != request.headers.end() && it->second.find("no-cache") != std::string::npos;
}

TEST(Keys, ReloadFullScreenAndPrintFromTheKeyboard) {
  HttpServer server([](const HttpRequest&) {
    return html(R"(<!doctype html><meta charset="utf-8"><title>Teclas</title><p>teclas</p>)");
  });
  const auto page = server.origin() + "/";
  auto site = standard_site();
  std::vector<bool> bypassed;
  bool full = false, left_full = false, print_shown = false, print_gone = false;
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", page)));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", page));
    const auto reloaded_with = [&](const std::string& keys, std::size_t expected) {
      press(app, "main", keys);
      EXPECT_TRUE(wait_until([&] { return server.count("/") == expected; }, 10s)) << keys;
      EXPECT_TRUE(shell::testing::wait_for_page(app, "main", page)) << keys;
      bypassed.push_back(past_the_cache(server.requests().back()));
    };
    reloaded_with("F5", 2);
    reloaded_with("ctrl+r", 3);
    reloaded_with("ctrl+shift+r", 4);

    press(app, "main", "F11");
    full = wait_until([&] { return window_state(app, "main")->full_screen; }, 5s);
    press(app, "main", "F11");
    left_full = wait_until([&] { return !window_state(app, "main")->full_screen; }, 5s);

    press(app, "main", "ctrl+p");
    const auto is_print = [](const shell::testing::ShownWindow& w) {
      return w.type == "GtkPrintUnixDialog";
    };
    print_shown = wait_until(
        [&] { return std::ranges::any_of(shell::testing::shown_windows(app), is_print); }, 15s);
    EXPECT_TRUE(screenshot("keys-print-dialog"));
    press("Escape");
    print_gone = wait_until(
        [&] { return std::ranges::none_of(shell::testing::shown_windows(app), is_print); }, 10s);

    // A crashed page: our error page stands in for it, and the key goes to the address.
    for (const pid_t pid : web_processes()) kill(pid, SIGKILL);
    ASSERT_TRUE(
        wait_js(app, "main", "return document.title === 'La página dejó de funcionar'", 20s));
    reloaded_with("ctrl+shift+r", 5);
    EXPECT_TRUE(wait_js(app, "main", "return document.title === 'Teclas'"));
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(bypassed, (std::vector<bool>{false, false, true, true}));
  EXPECT_TRUE(full);
  EXPECT_TRUE(left_full);
  EXPECT_TRUE(print_shown);
  EXPECT_TRUE(print_gone);
}

}  // namespace
}  // namespace kivo::e2e
