// What the user is told reaches the desktop's notification service: the end of a download, with
// its button that opens the folder, and the notifications of a page the user allowed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"
#include "notification_service.h"
#include "shell/testing/testing_extra.h"

namespace kivo::e2e {
namespace {

namespace fs = std::filesystem;

// The system opener stands in as a script that notes its one argument.
fs::path record_opener(const fs::path& dir) {
  fs::create_directories(dir / "bin");
  const auto script = dir / "bin" / "xdg-open";
  auto record = dir / "opened.txt";
  // The temporary stream closes at the end of this statement, so the script is complete before
  // anything can run it. Each call appends one line, so repeated openings would show up as extra
  // lines.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
  chmod(script.c_str(), 0755);
  // The script's directory goes in front of the old PATH, so a lookup of xdg-open finds the script
  // before the system's own.
  setenv("PATH", ((dir / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
  return record;
}

// A file that does not exist yet reads as an empty string, which lets a caller poll for the
// opener's record.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Polls the service's records, since a notification arrives some time after the action that causes
// it. If several share the summary, the latest wins; on timeout the result is empty.
std::optional<Notified> notified_as(const NotificationService& service,
                                    const std::string& summary) {
  std::optional<Notified> found;
  shell::testing::wait_until(
      [&] {
        for (const auto& n : service.notified()) {
          if (n.summary == summary) found = n;
        }
        return found.has_value();
      },
      10s);
  return found;
}

TEST(Notifications, DownloadsAndAllowedPagesReachTheNotificationService) {
  const fs::path home = fs::path(std::getenv("XDG_CONFIG_HOME")).parent_path();
  auto service = NotificationService::start(home);
  ASSERT_TRUE(service) << service.error();
  // This must be set before run_app, so that the application finds the private bus when it
  // connects.
  setenv("DBUS_SESSION_BUS_ADDRESS", (*service)->address().c_str(), 1);
  const auto opened = record_opener(home);
  const auto folder = use_download_folder();

  HttpServer server([](const HttpRequest& request) {
    // The attachment header makes a click on the link a download instead of a navigation, so the
    // page stays loaded. The file name given here returns in the notification's summary and in the
    // final check of the folder.
    if (request.path == "/adjunto") {
      HttpResponse response = html("a;b\n");
      response.content_type = "text/csv";
      response.headers = {{"Content-Disposition", "attachment; filename=\"informe.csv\""}};
      return response;
    }
    return html(R"(<!doctype html><title>Avisos</title>
      <script>window.initial = Notification.permission;</script>
      <a id="adjunto" href="/adjunto">adjunto</a>)");
  });
  // Allowed in an earlier run.
  const auto data = fs::path(std::getenv("XDG_DATA_HOME")) / "com.example.kivo-e2e";
  // The permission is keyed by the server's origin, so the server has to exist first, and the file
  // has to be written before the application starts.
  fs::create_directories(data);
  std::ofstream(data / "site-permissions.json")
      << R"({"version": 1, "sites": {")" << server.origin() << R"(": {"notifications": "allow"}}})";

  auto site = standard_site();
  std::string initial, clicked, notice;
  std::optional<Notified> page, download;
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    initial = js(app, "main", "return window.initial");

    // The body carries a tag and an ampersand on purpose, to show below that both arrive escaped.
    // The click handler leaves a flag in the page that the test can poll.
    js(app, "main",
       "const n = new Notification('Factura lista', {body: 'La factura <b>7</b> & más'});"
       "n.onclick = () => { window.clicked = true; };");
    page = notified_as(**service, "Factura lista");
    // A failed ASSERT leaves only this lambda, not the test, so both optionals are checked again
    // after run_app before they are used.
    ASSERT_TRUE(page);
    (*service)->invoke_action(page->id, "default");
    // Covers the whole way back: the ActionInvoked signal with the recorded id has to reach the
    // application and then the page's onclick.
    clicked = wait_js(app, "main", "return window.clicked === true") ? "yes" : "no";

    js(app, "main", "document.getElementById('adjunto').click()");
    download = notified_as(**service, "Descarga completada: informe.csv");
    ASSERT_TRUE(download);
    (*service)->invoke_action(download->id, "abrir");
    // The opener runs as a process of its own, so its record may appear later. A timeout is not
    // checked here, because the comparison of the record after the run would then fail.
    shell::testing::wait_until([&] { return !read_file(opened).empty(); }, 10s);
    notice = shell::testing::notice(app, "main");
  });
  ASSERT_TRUE(status) << status.error();

  // The remembered answer is WebKit's too, from the first page on.
  EXPECT_EQ(initial, "\"granted\"");
  ASSERT_TRUE(page && download);
  EXPECT_EQ(page->app_name, "KIVO");
  // The service reads markup: the page's text is shown as text.
  EXPECT_EQ(page->body, "La factura &lt;b&gt;7&lt;/b&gt; &amp; más");
  EXPECT_EQ(clicked, "yes");

  EXPECT_EQ(download->body, "Guardada en " + folder.string());
  // The list alternates key and label, so these four strings are two actions, "default" and
  // "abrir", with the same label.
  EXPECT_EQ(download->actions,
            (std::vector<std::string>{"default", "Abrir carpeta", "abrir", "Abrir carpeta"}));
  // Exact equality also shows that the opener ran once: a second run would have added another
  // line.
  EXPECT_EQ(read_file(opened), folder.string() + "\n");
  EXPECT_TRUE(fs::exists(folder / "informe.csv"));
  // Nothing fell back to the window.
  EXPECT_EQ(notice, "");
}

// A notification for a window in the background draws the eye to it through the desktop's
// urgency hint, until the user comes to the window.
TEST(Notifications, AWindowInTheBackgroundAsksForAttention) {
  const fs::path home = fs::path(std::getenv("XDG_CONFIG_HOME")).parent_path();
  auto service = NotificationService::start(home);
  ASSERT_TRUE(service) << service.error();
  setenv("DBUS_SESSION_BUS_ADDRESS", (*service)->address().c_str(), 1);
  HttpServer server(
      [](const HttpRequest&) { return html("<!doctype html><title>Avisos</title><p>avisos"); });
  const auto data = fs::path(std::getenv("XDG_DATA_HOME")) / "com.example.kivo-e2e";
  fs::create_directories(data);
  std::ofstream(data / "site-permissions.json")
      << R"({"version": 1, "sites": {")" << server.origin() << R"(": {"notifications": "allow"}}})";

  auto site = standard_site();
  // Each flag starts at the value that fails its expectation, so a step that is never reached
  // cannot pass unnoticed.
  bool urgent_before = true, urgent_after = false, cleared = false;
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    // Another window in front: the main window is in the background.
    ASSERT_TRUE(app.create_window(external_window("otra", "about:blank")));
    const auto main_window = shell::testing::x11_window(app, "main");
    const auto other = shell::testing::x11_window(app, "otra");
    ASSERT_TRUE(main_window && other);
    // With --sync the tool returns only once the other window has the focus, so the state read
    // next is that of a window in the background.
    ASSERT_TRUE(run_tool({"xdotool", "windowfocus", "--sync", std::to_string(*other)}));
    urgent_before = shell::testing::window_state(app, "main")->urgent;

    js(app, "main", "new Notification('Factura lista'); return 1");
    // Waiting for the service's record first separates a notification that never arrived from an
    // urgency hint that was not set.
    ASSERT_TRUE(notified_as(**service, "Factura lista"));
    urgent_after = shell::testing::wait_until(
        [&] { return shell::testing::window_state(app, "main")->urgent; }, 10s);

    // Focusing the main window plays the user's return. The hint is polled, as it may change a
    // little after the focus does.
    ASSERT_TRUE(run_tool({"xdotool", "windowfocus", "--sync", std::to_string(*main_window)}));
    cleared = shell::testing::wait_until(
        [&] { return !shell::testing::window_state(app, "main")->urgent; }, 10s);
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_FALSE(urgent_before);
  EXPECT_TRUE(urgent_after);
  EXPECT_TRUE(cleared);
}

}  // namespace
}  // namespace kivo::e2e
