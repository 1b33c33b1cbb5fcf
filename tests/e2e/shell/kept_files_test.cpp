// What the window says about the file of permission answers: a damaged file is set aside and the
// user told so in the notice bar, and an answer that cannot be saved is said there too, while
// the page still gets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"
#include "shell/testing/testing_extra.h"

namespace kivo::e2e {
namespace {

namespace fs = std::filesystem;

fs::path data_dir() { return fs::path(std::getenv("XDG_DATA_HOME")) / "com.example.kivo-e2e"; }

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Answers a site's question with `key` once its buttons take input: a question ignores input for
// a moment after it shows.
bool answer_when_ready(shell::App& app, const std::string& question, const std::string& key) {
  const bool ready = shell::testing::wait_until(
      [&] {
        const auto shown = wait_for_shown(app, {question, "Permitir", "Bloquear"}, 1s);
        return shown && shown->enabled.size() == 2;
      },
      10s);
  return ready && press(key);
}

TEST(KeptFiles, TheNoticeBarSaysWhenAnswersFileWasSetAsideOrCouldNotBeSaved) {
  HttpServer server([](const HttpRequest&) { return html("<!doctype html><title>P</title>"); });
  const std::string url = server.origin() + "/";
  const std::string site = url.substr(7, url.size() - 8);
  const std::string damaged = R"({"version": 1, "sites": {"https://a.example": {"camera": "all)";
  fs::create_directories(data_dir());
  std::ofstream(data_dir() / "site-permissions.json", std::ios::binary) << damaged;

  auto files = standard_site();
  const auto status =
      shell::testing::run_app({}, test_context(files.table()), [&](shell::App& app) {
        ASSERT_TRUE(app.create_window(external_window("main", url)));
        ASSERT_TRUE(shell::testing::wait_for_page(app, "main", url));
        EXPECT_EQ(shell::testing::notice(app, "main"), "");

        js(app, "main", "window.asked = Notification.requestPermission(); return null");
        ASSERT_TRUE(
            answer_when_ready(app, "¿Permitir que " + site + " te envíe notificaciones?", "alt+p"));
        EXPECT_EQ(js(app, "main", "return await window.asked"), "\"granted\"");
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(data_dir())) {
          if (entry.path().filename().string().starts_with("site-permissions.json.dañado-")) {
            aside.push_back(entry.path());
          }
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(read(aside[0]), damaged);
        EXPECT_TRUE(shell::testing::wait_until(
            [&] { return !shell::testing::notice(app, "main").empty(); }, 10s));
        EXPECT_EQ(shell::testing::notice(app, "main"),
                  "El archivo de permisos de los sitios estaba dañado o no se podía leer: se ha "
                  "guardado aparte como «" +
                      aside[0].filename().string() + "» y se ha empezado uno nuevo.");
        EXPECT_TRUE(screenshot("kept-files-set-aside"));

        // Something in the file's place that no save can replace.
        fs::remove(data_dir() / "site-permissions.json");
        fs::create_directories(data_dir() / "site-permissions.json" / "dentro");
        js(app, "main",
           "window.located = new Promise((resolve) => navigator.geolocation.getCurrentPosition("
           "() => resolve('position'), (error) => resolve(error.code))); return null");
        ASSERT_TRUE(
            answer_when_ready(app, "¿Permitir que " + site + " conozca tu ubicación?", "alt+b"));
        EXPECT_EQ(js(app, "main", "return await window.located"), "1");
        EXPECT_TRUE(shell::testing::wait_until(
            [&] {
              return shell::testing::notice(app, "main") ==
                     "No se pudo guardar tu respuesta sobre los permisos de " + site +
                         ": Is a directory. Valdrá solo hasta que cierres la aplicación.";
            },
            10s))
            << shell::testing::notice(app, "main");
        EXPECT_TRUE(screenshot("kept-files-not-saved"));
        // The answer still holds for this run: the page is not asked again.
        js(app, "main",
           "window.again = new Promise((resolve) => navigator.geolocation.getCurrentPosition("
           "() => resolve('position'), (error) => resolve(error.code))); return null");
        EXPECT_EQ(js(app, "main", "return await window.again"), "1");
        EXPECT_TRUE(shell::testing::shown_windows(app).empty());
      });
  ASSERT_TRUE(status) << status.error();
}

}  // namespace
}  // namespace kivo::e2e
