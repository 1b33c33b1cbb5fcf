// A page cannot bury the user: downloads that follow no click or key, and every window or hand-off
// to another application beyond the first of a click, are held, and the window says so once,
// with "Permitir" for the site, which is remembered.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"
#include "remote_windows.h"
#include "shell/testing/testing_extra.h"
#include "shell/testing/testing_windows.h"

namespace kivo::e2e {
namespace {

namespace fs = std::filesystem;

using shell::testing::notice;
using shell::testing::pump_for;
using shell::testing::run_app;
using shell::testing::wait_until;
using shell::testing::window_labels;

// No desktop notification service: the end of a download shows in the window too.
void without_notification_service() {
  // The last argument replaces an address inherited from the desktop session. The change is
  // process-wide and nothing here puts the old value back, so it must come before run_app and
  // stays in force afterwards.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kivo-e2e-bus", 1);
}

// A folder that does not exist yet counts as empty, because directory_iterator would throw on it.
// That lets a test poll before the first download has been written. Each direct entry counts,
// whatever its kind.
std::size_t entries(const fs::path& folder) {
  if (!fs::is_directory(folder)) return 0;
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Works on the copy that requests() takes under the server's lock, so connection threads may go on
// recording meanwhile. The prefix gathers addresses that differ only in their query, which
// HttpServer::count, an exact match, would keep apart.
std::size_t requests_under(const HttpServer& server, const std::string& prefix) {
  const auto all = server.requests();
  return static_cast<std::size_t>(std::ranges::count_if(
      all, [&](const HttpRequest& request) { return request.path.starts_with(prefix); }));
}

// Reads the answers from disk, not from the running application. The folder is the identifier that
// test_context sets. With exceptions turned off, a missing or malformed file gives a discarded
// value instead of throwing out of the parser.
nlohmann::json stored_permissions() {
  std::ifstream stored(fs::path(std::getenv("XDG_DATA_HOME")) / "com.example.kivo-e2e" /
                       "site-permissions.json");
  return nlohmann::json::parse(stored, nullptr, false);
}

// Clicks the first button with this label in the window's notice bars, for real.
void click_notice_button(shell::App& app, const std::string& label, const std::string& button) {
  // A failed ASSERT leaves only this helper. The caller carries on, and its next wait for the bar
  // to change fails as well.
  const auto where = shell::testing::notice_button(app, label, button);
  ASSERT_TRUE(where) << button << " in: " << notice(app, label);
  ASSERT_TRUE(run_tool(
      {"xdotool", "mousemove", std::to_string(where->x), std::to_string(where->y), "click", "1"}));
}

// Shared by the page, which builds this many iframes, and by the checks, which expect as many
// requests and, once allowed, as many files.
constexpr int frames = 12;

// Two phases against one page. First the frames load without any click, and the notice and the
// folder are read while everything is held. Then the site is allowed through the bar and the
// reload must deliver each file. The held values are kept outside the lambda and compared after
// run_app returns.
TEST(Flood, HiddenFramesThatDownloadOnLoadGiveOneNoticeAndNoFileUntilTheSiteIsAllowed) {
  without_notification_service();
  const auto folder = use_download_folder();
  HttpServer server([](const HttpRequest& request) {
    // The prefix is 11 characters long, so substr(11) below leaves just the number: "/adjunto?n=7"
    // is offered as "informe-7.csv".
    if (request.path.starts_with("/adjunto?n=")) {
      HttpResponse response = html("a;b\n");
      response.content_type = "text/csv";
      // The attachment disposition makes the browser treat the answer as a download instead of
      // showing it in the frame.
      response.headers = {{"Content-Disposition",
                           "attachment; filename=\"informe-" + request.path.substr(11) + ".csv\""}};
      return response;
    }
    std::string page = "<!doctype html><title>Informes</title><p>Nada que ver aquí</p>";
    for (int i = 0; i < frames; ++i) {
      page += "<iframe hidden src=\"/adjunto?n=" + std::to_string(i) + "\"></iframe>";
    }
    return html(page);
  });
  auto site = standard_site();
  // Starts at 1 so that the final check for 0 cannot pass unless the lambda got as far as counting
  // the folder.
  std::size_t held_files = 1;
  std::string held_notice;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    // Every frame has asked for its file.
    EXPECT_TRUE(wait_until([&] { return requests_under(server, "/adjunto") == frames; }, 10s));
    EXPECT_TRUE(wait_until([&] { return !notice(app, "main").empty(); }, 10s));
    // Time for anything more that should not come.
    pump_for(1s);
    // Read after the extra second, so late notices or files would be included. Simultaneous
    // notices are separated by a line break, so the exact comparison below also proves that twelve
    // held downloads produced a single one.
    held_notice = notice(app, "main");
    held_files = entries(folder);
    EXPECT_TRUE(screenshot("flood-downloads-held"));

    click_notice_button(app, "main", "Permitir");
    EXPECT_TRUE(wait_until([&] { return notice(app, "main").empty(); }, 5s));
    // Allowed from now on: the same page downloads every file.
    js(app, "main", "location.reload(); return null");
    // The number of files alone would not show that the downloads are over, so the notice must
    // also have stopped reporting progress. That text appears in the window because there is no
    // notification service.
    EXPECT_TRUE(wait_until(
        [&] {
          return entries(folder) == frames && !notice(app, "main").starts_with("Descargando");
        },
        30s))
        << entries(folder) << " " << notice(app, "main");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(held_notice, "Esta página intentó descargar varios archivos");
  EXPECT_EQ(held_files, 0u);
  for (int i = 0; i < frames; ++i) {
    EXPECT_TRUE(fs::exists(folder / ("informe-" + std::to_string(i) + ".csv"))) << i;
  }
  // Compares the whole entry of the site, so an answer stored for anything besides downloads would
  // fail too.
  EXPECT_EQ(stored_permissions()["sites"][server.origin()],
            (nlohmann::json{{"downloads", "allow"}}));
}

// The same click is made twice: once with the limits in force, then again after both kinds of
// notice have been allowed. In between, the extra window is closed so that the second count starts
// from the main window alone.
TEST(Flood, OneClickOpensOneWindowAndHandsOneAddressOutUntilTheSiteIsAllowed) {
  HttpServer elsewhere([](const HttpRequest&) { return html("<title>Docs</title>"); }, "127.0.0.2");
  const std::string docs = elsewhere.origin() + "/docs?n=";
  // One click: five windows, five mail links and five links to another site, each to a new
  // window.
  const std::string page = R"(<!doctype html><meta charset="utf-8"><title>Todo</title>
    <button id="todo" style="position:fixed;inset:0;width:100%;height:100%">Todo</button>
    <script>
      window.opened = 0;
      document.getElementById('todo').onclick = () => {
        for (let i = 0; i < 5; i++) {
          if (window.open('/ventana?n=' + i, '_blank', 'width=320,height=240')) window.opened++;
        }
        const out = (href) => {
          const a = document.createElement('a');
          a.href = href; a.target = '_blank'; document.body.append(a); a.click();
        };
        for (let i = 0; i < 5; i++) out('mailto:ana' + i + '@miempresa.example');
        for (let i = 0; i < 5; i++) out(')" +
                           docs + R"(' + i);
      };
    </script>)";
  // The handler reads `page` by reference from connection threads. `page` is declared earlier and
  // so outlives the server, whose destructor joins those threads.
  HttpServer installation([&](const HttpRequest& request) {
    if (request.path.starts_with("/ventana")) return html("<title>Ventana</title>");
    return html(page);
  });
  RecordingOpener opener;
  auto site = standard_site();
  std::vector<std::string> first_windows;
  std::vector<std::vector<std::string>> first_calls;
  std::string held;
  std::size_t windows_allowed = 0;
  std::size_t calls_allowed = 0;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", installation.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", installation.origin()));
    // The button fills the whole page, so the click needs no exact position.
    click(app, "main", 1);
    EXPECT_TRUE(wait_until(
        [&] {
          // Two windows are the main one and the single one allowed. The line break means that
          // both notices, for windows and for other applications, are up. The three can arrive in
          // any order, so all are awaited together.
          return window_labels(app).size() == 2 && !opener.calls().empty() &&
                 notice(app, "main").find('\n') != std::string::npos;
        },
        10s))
        << notice(app, "main");
    pump_for(1s);
    first_windows = window_labels(app);
    first_calls = opener.calls();
    held = notice(app, "main");
    // The page counts only calls of window.open that returned a window, so the other four got
    // null.
    EXPECT_EQ(js(app, "main", "return window.opened"), "1");
    EXPECT_TRUE(screenshot("flood-windows-held"));
    for (const auto& label : window_labels(app)) {
      if (label != "main") {
        ASSERT_TRUE(shell::testing::close_as_window_manager(app, label));
      }
    }
    EXPECT_TRUE(wait_until([&] { return window_labels(app).size() == 1; }, 5s));

    // "Permitir" on both bars: the next click opens and hands out everything.
    click_notice_button(app, "main", "Permitir");
    // The first bar must be gone before the second click, or that click could look up and hit the
    // same button again. One remaining notice has no line break.
    EXPECT_TRUE(
        wait_until([&] { return notice(app, "main").find('\n') == std::string::npos; }, 5s));
    click_notice_button(app, "main", "Permitir");
    EXPECT_TRUE(wait_until([&] { return notice(app, "main").empty(); }, 5s));
    click(app, "main", 1);
    // Six windows are the main one plus five; eleven calls are the one from the first click plus
    // ten. The result is not checked here because the exact totals are compared after the run, and
    // the pause that follows leaves time for any surplus to show.
    wait_until([&] { return window_labels(app).size() == 6 && opener.calls().size() == 11; }, 15s);
    pump_for(500ms);
    windows_allowed = window_labels(app).size() - 1;
    calls_allowed = opener.calls().size() - first_calls.size();
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(first_windows.size(), 2u);
  // The page clicks its mail links before the links to the other site, so the one hand-off allowed
  // is the first mail address. The window opened earlier in the same click did not use it up.
  EXPECT_EQ(first_calls,
            (std::vector<std::vector<std::string>>{{"mailto:ana0@miempresa.example"}}));
  EXPECT_EQ(held,
            "Esta página intentó abrir varias ventanas\nEsta página intentó abrir otra aplicación");
  // Once for each click: the first window is the one let through while the others are held, and it
  // opens again when all are allowed.
  EXPECT_EQ(installation.count("/ventana?n=0"), 2u);
  EXPECT_EQ(windows_allowed, 5u);
  EXPECT_EQ(calls_allowed, 10u);
  EXPECT_EQ(stored_permissions()["sites"][installation.origin()],
            (nlohmann::json{{"popups", "allow"}, {"other-apps", "allow"}}));
  // The other site was reached by the browser only, never by the application.
  EXPECT_TRUE(elsewhere.requests().empty());
}

}  // namespace
}  // namespace kivo::e2e
