/*
 * Checks how the main window and the two connection windows are opened, using a RecordingApp that
 * logs window actions and keeps each window's specification and scripts. Each kind exists at most
 * once. A second request for the main window moves it by running a script in it, while a second
 * request for a connection window only brings it to the front. Errors from the shell are handed
 * back unchanged.
 */
#include <gtest/gtest.h>

#include "recording_app.h"
#include "windows/connection_windows.h"
#include "windows/main_window.h"

namespace kivo::windows {
namespace {

using testing::RecordingApp;
using testing::TempDir;

TEST(MainWindow, CreatesTheWindowOnTheParsedAddress) {
  TempDir dir;
  RecordingApp app(dir.path());
  ASSERT_TRUE(create_main(app, "https://Servidor.Example:443/app"));
  auto* window = app.find("main");
  ASSERT_TRUE(window);
  const auto& spec = window->spec();
  EXPECT_EQ(spec.title, "KIVO");
  EXPECT_EQ(spec.page, shell::Page::external("https://servidor.example/app"));
  EXPECT_EQ(spec.inner, (shell::Size{1280, 820}));
  EXPECT_EQ(spec.min_inner, (shell::Size{900, 600}));
  EXPECT_TRUE(spec.resizable);
  EXPECT_FALSE(spec.centered);
}

TEST(MainWindow, MovesAnExistingWindowInPlace) {
  TempDir dir;
  RecordingApp app(dir.path());
  auto& window = app.open({.label = "main", .page = shell::Page::external("https://old.example/")});
  // The address is placed inside a JavaScript string, so its quotes and backslash must be escaped
  // or they would end or change that string: "x"\y is sent as \"x\"\\y.
  ASSERT_TRUE(create_main(app, "https://a.example/?q=\"x\"\\y"));
  EXPECT_EQ(app.log, (std::vector<std::string>{"eval main"}));
  ASSERT_EQ(window.scripts.size(), 1u);
  EXPECT_EQ(window.scripts[0], R"(window.location.replace("https://a.example/?q=\"x\"\\y");)");
}

TEST(MainWindow, RefusesAnAddressThatDoesNotParse) {
  TempDir dir;
  RecordingApp app(dir.path());
  auto& window = app.open({.label = "main"});
  // In turn: no scheme, no host, a blank in the host, and nothing at all.
  for (const char* address : {"servidor.example", "https://", "http://a b.example", ""}) {
    auto created = create_main(app, address);
    ASSERT_FALSE(created) << address;
    EXPECT_TRUE(created.error().starts_with("URL inválida: ")) << created.error();
    // Some reason has to follow the prefix; its wording is left open.
    EXPECT_GT(created.error().size(), std::string_view("URL inválida: ").size());
  }
  // Parsing comes before any window is touched, so the open main window stays where it was.
  EXPECT_TRUE(window.scripts.empty());
  EXPECT_TRUE(app.log.empty());
}

TEST(MainWindow, PassesTheShellsErrorOn) {
  TempDir dir;
  RecordingApp app(dir.path());
  app.fail_create = "no se pudo crear la ventana";
  EXPECT_EQ(create_main(app, "https://a.example").error(), "no se pudo crear la ventana");
}

TEST(ConnectionWindows, CreateOnceThenFocus) {
  struct Case {
    // Both functions have the same signature, so one table can run them through the same steps.
    std::expected<void, std::string> (*open)(shell::App&);
    const char* label;
    const char* title;
  };
  for (const auto& c : {Case{create_onboarding, "onboarding", "KIVO"},
                        Case{open_settings_window, "settings", "KIVO \xC2\xB7 Cambiar servidor"}}) {
    TempDir dir;
    RecordingApp app(dir.path());
    ASSERT_TRUE(c.open(app));
    // The second call finds the window by its label and logs a focus, not another create.
    ASSERT_TRUE(c.open(app));
    EXPECT_EQ(app.log, (std::vector<std::string>{std::string("create ") + c.label,
                                                 std::string("focus ") + c.label}));
    const auto& spec = app.find(c.label)->spec();
    EXPECT_EQ(spec.title, c.title);
    EXPECT_EQ(spec.page, shell::Page::packaged("index.html"));
    EXPECT_EQ(spec.inner, (shell::Size{540, 700}));
    EXPECT_EQ(spec.min_inner, (shell::Size{440, 620}));
    EXPECT_FALSE(spec.resizable);
    EXPECT_TRUE(spec.centered);

    TempDir other;
    // Needs an app of its own: in the first one the window already exists, so nothing would be
    // created and the fault would not show.
    RecordingApp failing(other.path());
    failing.fail_create = "sin pantalla";
    EXPECT_EQ(c.open(failing).error(), "sin pantalla");
  }
}

}  // namespace
}  // namespace kivo::windows
