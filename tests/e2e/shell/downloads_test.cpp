// Downloads from a remote page land in the user's download folder under their own name, never in
// place of a file that is there, and only once complete; the window says where they went.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>

#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"
#include "remote_windows.h"
#include "shell/testing/testing_extra.h"

namespace kivo::e2e {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> folder_contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    contents[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return contents;
}

// No desktop notification service: what the user is told shows in the window.
void without_notification_service() {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kivo-e2e-bus", 1);
}

TEST(Downloads, OneFileThreeTimesBesideTheUsersOwnGetsThreeNewNames) {
  without_notification_service();
  const auto folder = use_download_folder();
  fs::create_directories(folder);
  std::ofstream(folder / "informe.csv", std::ios::binary) << "mío, no tocar\n";

  HttpServer server([](const HttpRequest& request) {
    if (request.path == "/adjunto") {
      HttpResponse response = html("a;b\n1;adjunto\n");
      response.content_type = "text/csv";
      response.headers = {{"Content-Disposition", "attachment; filename=\"informe.csv\""}};
      return response;
    }
    if (request.path == "/datos/informe.csv") {
      HttpResponse response = html("1;sin mostrar\n");
      response.content_type = "application/octet-stream";
      return response;
    }
    return html(R"(<!doctype html><title>Informes</title>
      <a id="adjunto" href="/adjunto">adjunto</a>
      <a id="binario" href="/datos/informe.csv">binario</a>)");
  });
  // An attachment, a blob saved through <a download>, a response the view cannot show.
  const std::pair<const char*, const char*> downloads[] = {
      {"document.getElementById('adjunto').click()", "informe (1).csv"},
      {"const a = document.createElement('a');"
       "a.href = URL.createObjectURL(new Blob(['1;del blob\\n'], {type: 'text/csv'}));"
       "a.download = 'informe.csv'; document.body.append(a); a.click()",
       "informe (2).csv"},
      {"document.getElementById('binario').click()", "informe (3).csv"},
  };
  std::vector<std::string> notices;
  auto site = standard_site();
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    for (const auto& [script, name] : downloads) {
      ASSERT_EQ(js(app, "main", script), "null") << script;
      const std::string expected =
          "Descarga completada: " + std::string(name) + " — Guardada en " + folder.string();
      EXPECT_TRUE(shell::testing::wait_until(
          [&] { return shell::testing::notice(app, "main") == expected; }, 10s))
          << shell::testing::notice(app, "main");
      notices.push_back(shell::testing::notice(app, "main"));
    }
    EXPECT_TRUE(screenshot("downloads-notice-bar"));
    // The page stays where it was.
    EXPECT_EQ(shell::testing::current_url(app, "main"), server.origin() + "/");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(notices.size(), 3u);
  EXPECT_EQ(folder_contents(folder), (std::map<std::string, std::string>{
                                         {"informe.csv", "mío, no tocar\n"},
                                         {"informe (1).csv", "a;b\n1;adjunto\n"},
                                         {"informe (2).csv", "1;del blob\n"},
                                         {"informe (3).csv", "1;sin mostrar\n"},
                                     }));
}

TEST(Downloads, ADownloadCutOffByTheServerLeavesNothingBehind) {
  without_notification_service();
  const auto folder = use_download_folder();
  HttpServer server([](const HttpRequest& request) {
    if (request.path == "/corte") {
      // Far less than announced, then the server closes the connection.
      HttpResponse response = html(std::string(std::size_t{64} * 1024, 'x'));
      response.content_type = "text/csv";
      response.content_length = 10 * 1024 * 1024;
      response.headers = {{"Content-Disposition", "attachment; filename=\"informe.csv\""}};
      return response;
    }
    return html("<!doctype html><title>Informes</title><a id=\"corte\" href=\"/corte\">x</a>");
  });
  auto site = standard_site();
  std::string notice;
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    ASSERT_EQ(js(app, "main", "document.getElementById('corte').click()"), "null");
    shell::testing::wait_until([&] { return !shell::testing::notice(app, "main").empty(); }, 20s);
    notice = shell::testing::notice(app, "main");
    EXPECT_TRUE(screenshot("downloads-failed-notice"));
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(notice,
            "No se pudo descargar informe.csv — La conexión se interrumpió antes de terminar.");
  // The folder was made for it, and holds nothing: no partial file under any name.
  ASSERT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(folder_contents(folder).empty());
}

// The "Exportar" of many sites: window.open on the file. The empty window closes itself, and the
// window that opened it says where the file went.
TEST(Downloads, AnExportOpenedInANewWindowClosesItAndTellsTheOpener) {
  without_notification_service();
  const auto folder = use_download_folder();
  HttpServer server([](const HttpRequest& request) {
    if (request.path == "/exportar") {
      HttpResponse response = html("a;b\n1;exportado\n");
      response.content_type = "text/csv";
      response.headers = {{"Content-Disposition", "attachment; filename=\"export.csv\""}};
      return response;
    }
    return html(R"html(<!doctype html><title>Informes</title>
      <button id="exportar" onclick="window.open('/exportar')">Exportar</button>)html");
  });
  auto site = standard_site();
  std::string notice;
  std::vector<std::string> labels;
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    ASSERT_EQ(js(app, "main", "document.getElementById('exportar').focus(); return 1"), "1");
    // The user's own key on the button: a page may open a window only then. The file comes
    // only through the window it opens.
    press(app, "main", "Return");
    const std::string expected = "Descarga completada: export.csv — Guardada en " + folder.string();
    EXPECT_TRUE(shell::testing::wait_until(
        [&] { return shell::testing::notice(app, "main") == expected; }, 15s))
        << shell::testing::notice(app, "main");
    EXPECT_TRUE(shell::testing::wait_until(
        [&] { return shell::testing::window_labels(app).size() == 1; }, 10s));
    notice = shell::testing::notice(app, "main");
    labels = shell::testing::window_labels(app);
    EXPECT_TRUE(screenshot("downloads-export-popup"));
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(labels, std::vector<std::string>{"main"});
  EXPECT_EQ(notice, "Descarga completada: export.csv — Guardada en " + folder.string());
  EXPECT_EQ(folder_contents(folder),
            (std::map<std::string, std::string>{{"export.csv", "a;b\n1;exportado\n"}}));
}

}  // namespace
}  // namespace kivo::e2e
