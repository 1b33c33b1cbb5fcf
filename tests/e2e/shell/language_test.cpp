// The engine asks servers for the desktop's languages, and for Spanish when the desktop names
// none; the engine's and GTK's own dialogs (here the file chooser) speak the desktop's language.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "desktop_tools.h"
#include "fixture.h"
#include "http_server.h"
#include "remote_windows.h"

namespace kivo::e2e {
namespace {

struct Heard {
  std::string accept_language;
  std::string navigator_language;
  std::string file_dialog_title;
};

// Starts the shell under `lang` (and nothing else naming a language), opens a page and its file
// chooser, and reports what the server and the user got.
Heard under_locale(const char* lang) {
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(variable);
  setenv("LANG", lang, 1);
  HttpServer server([](const HttpRequest&) {
    return html("<!doctype html><title>Idioma</title><input type=file id=f>");
  });
  const auto title_file =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")).parent_path() / "file-dialog-title.txt";
  Heard heard;
  auto site = standard_site();
  const auto status = shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    heard.navigator_language = js(app, "main", "return navigator.language");
    // The file chooser's title is read from outside, and the chooser dismissed.
    auto reader = Tool::start({"sh", "-c",
                               "id=$(xdotool search --sync --onlyvisible --name '^(Select "
                               "File|Seleccionar archivo)$' | head -n1) && "
                               "xdotool getwindowname \"$id\" > '" +
                                   title_file.string() + "' && xdotool key Escape"});
    ASSERT_TRUE(reader);
    // The user's own key on the field: a page may open the chooser only then.
    ASSERT_EQ(js(app, "main", "document.getElementById('f').focus(); return 1"), "1");
    press(app, "main", "space");
    EXPECT_EQ(reader->wait(30s), 0);
  });
  EXPECT_TRUE(status) << status.error();
  const auto requests = server.requests();
  if (!requests.empty() && requests.front().headers.contains("accept-language")) {
    heard.accept_language = requests.front().headers.at("accept-language");
  }
  std::ifstream in(title_file);
  std::getline(in, heard.file_dialog_title);
  return heard;
}

TEST(Language, ASpanishDesktopGetsSpanishPagesAndDialogs) {
  const auto heard = under_locale("es_ES.UTF-8");
  EXPECT_TRUE(heard.accept_language.starts_with("es-ES,es")) << heard.accept_language;
  EXPECT_EQ(heard.accept_language.find("en"), std::string::npos) << heard.accept_language;
  EXPECT_EQ(heard.navigator_language, "\"es-ES\"");
  EXPECT_EQ(heard.file_dialog_title, "Seleccionar archivo");
}

TEST(Language, ADesktopInTheCLocaleStillGetsSpanishPages) {
  const auto heard = under_locale("C");
  EXPECT_EQ(heard.accept_language, "es");
  EXPECT_EQ(heard.navigator_language, "\"es\"");
  // GTK speaks the desktop's language, which names none: its own.
  EXPECT_EQ(heard.file_dialog_title, "Select File");
}

}  // namespace
}  // namespace kivo::e2e
