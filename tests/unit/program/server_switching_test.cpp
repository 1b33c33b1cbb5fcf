/*
 * Runs save_server against a RecordingApp in a fresh temporary directory and checks the order of
 * its effects. The address is stored first, then the main window is created or moved, then the
 * connection windows are asked to close. The app's log gives the order of window actions,
 * settings_at_create gives the file's text at the moment a window was created, and the failure
 * table shows that a failed step leaves the later ones undone.
 */
#include <gtest/gtest.h>

#include "recording_app.h"
#include "server/server_address.h"
#include "server/settings.h"
#include "windows/server_switching.h"

namespace kivo::windows {
namespace {

using testing::read_file;
using testing::RecordingApp;
using testing::TempDir;

// Compared byte for byte, so the two-space indent and the absence of a final line feed are part of
// what the tests fix.
const std::string stored_bytes = "{\n  \"server_url\": \"https://servidor.example\"\n}";

TEST(SaveServer, FirstStartStoresThenOpensMainThenClosesOnboarding) {
  TempDir dir;
  RecordingApp app(dir.path());
  // Opening a window directly adds nothing to the log, so the log checked below holds only what
  // save_server did.
  app.open({.label = "onboarding"});
  auto saved = save_server(app, " servidor.example/");
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, "https://servidor.example");
  EXPECT_EQ(app.log, (std::vector<std::string>{"create main", "close onboarding"}));
  // The file already held the new address when the window was created.
  EXPECT_EQ(app.settings_at_create, (std::vector<std::optional<std::string>>{stored_bytes}));
  // The page holds the parsed address, where an empty path is written as "/", while the stored
  // text has no slash.
  EXPECT_EQ(app.find("main")->spec().page, shell::Page::external("https://servidor.example/"));
}

TEST(SaveServer, MovesAnExistingMainWindowAndClosesBothConnectionWindows) {
  TempDir dir;
  RecordingApp app(dir.path());
  for (auto label : {"main", "onboarding", "settings"}) app.open({.label = label});
  ASSERT_TRUE(server::store_server(app, "https://servidor.example"));
  // Saving the stored address again still sends the main window there.
  ASSERT_EQ(save_server(app, "https://servidor.example"), "https://servidor.example");
  EXPECT_EQ(app.log, (std::vector<std::string>{"eval main", "close onboarding", "close settings"}));
  // A move uses the address text itself, so no slash is added here, unlike the page of a newly
  // created window.
  EXPECT_EQ(app.find("main")->scripts,
            std::vector<std::string>{R"(window.location.replace("https://servidor.example");)"});
  EXPECT_EQ(read_file(dir.path() / "settings.json"), stored_bytes);
}

TEST(SaveServer, FailuresStopAtTheirStep) {
  struct Case {
    const char* name;
    std::string input;
    // Left empty for cases where the input alone causes the failure; calling an empty
    // std::function would throw, hence the check in the loop.
    std::function<void(RecordingApp&, const std::filesystem::path&)> arrange;
    std::string error;
    bool stored;  // whether the new address is in the file afterwards
  };
  const std::vector<Case> cases = {
      {"empty", "  ", {}, "Escribe la URL de tu KIVO.", false},
      {"invalid",
       "servidor .example",
       {},
       "La URL no es válida. Ejemplo: " + std::string(server::example_address),
       false},
      {"unresolved directory", "servidor.example",
       [](RecordingApp& a, auto&) { a.fail_config_dir = "unknown path"; },
       "No se pudo resolver la carpeta de configuración: unknown path", false},
      {"settings.json is a directory", "servidor.example",
       [](RecordingApp&, const std::filesystem::path& d) {
         std::filesystem::create_directory(d / "settings.json");
       },
       "No se pudo guardar la configuración: " + server::os_error_description(EISDIR), false},
      {"window refused", "servidor.example",
       [](RecordingApp& a, auto&) { a.fail_create = "la ventana no se pudo crear"; },
       "la ventana no se pudo crear", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    RecordingApp app(dir.path());
    app.open({.label = "onboarding"});
    if (c.arrange) c.arrange(app, dir.path());
    auto saved = save_server(app, c.input);
    ASSERT_FALSE(saved) << c.name;
    EXPECT_EQ(saved.error(), c.error) << c.name;
    // No connection window is asked to close after any failure.
    EXPECT_EQ(app.find("onboarding")->close_requests, 0) << c.name;
    EXPECT_EQ(app.find("main"), nullptr) << c.name;
    // read_server resolves the same directory, so the fault must be lifted first or it would
    // report no address whatever the file holds. Only the refused window comes after the store, so
    // only that case finds the new address.
    app.fail_config_dir.reset();
    EXPECT_EQ(server::read_server(app).has_value(), c.stored) << c.name;
  }
}

}  // namespace
}  // namespace kivo::windows
