/*
 * Checks the application menu in two halves: build_menu, which hands a complete menu to the shell,
 * and handle_menu_event, which acts on the id of a chosen item. RecordingApp takes the shell's
 * place and keeps the installed menu, the order of window requests and the scripts sent to each
 * window. Only the "open" action leaves the process, so its test also needs a RecordingOpener.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "config/version.h"
#include "recording_app.h"
#include "recording_opener.h"
#include "server/settings.h"
#include "windows/application_menu.h"

namespace kivo::windows {
namespace {

using testing::RecordingApp;
using testing::TempDir;
using Kind = shell::MenuItem::Kind;

TEST(ApplicationMenu, HasTheTwoSubmenusInOrder) {
  TempDir dir;
  RecordingApp app(dir.path());
  ASSERT_TRUE(build_menu(app));
  ASSERT_TRUE(app.menu);
  const auto& menu = *app.menu;
  ASSERT_EQ(menu.submenus.size(), 2u);

  const auto& kivo = menu.submenus[0];
  EXPECT_EQ(kivo.title, "KIVO");
  // Only the items of kind own carry an id, and those ids are what handle_menu_event receives. The
  // other kinds leave it empty.
  const std::vector<shell::MenuItem> kivo_items = {
      {Kind::own, "change", "Cambiar servidor\xE2\x80\xA6"},
      {Kind::own, "reload", "Recargar"},
      {Kind::own, "open", "Abrir en el navegador"},
      {Kind::separator, "", ""},
      {Kind::own, "about", "Acerca de KIVO"},
      {Kind::separator, "", ""},
      {Kind::quit, "", "Salir"},
  };
  EXPECT_EQ(kivo.items, kivo_items);

  const auto& edit = menu.submenus[1];
  EXPECT_EQ(edit.title, "Editar");
  const std::vector<shell::MenuItem> edit_items = {
      {Kind::undo, "", "Deshacer"},
      {Kind::redo, "", "Rehacer"},
      {Kind::separator, "", ""},
      {Kind::cut, "", "Cortar"},
      {Kind::copy, "", "Copiar"},
      {Kind::paste, "", "Pegar"},
      {Kind::select_all, "", "Seleccionar todo"},
  };
  EXPECT_EQ(edit.items, edit_items);
  // The expected lists don't spell out the enabled flag, so it is checked separately for submenus
  // and items.
  for (const auto& submenu : menu.submenus) {
    EXPECT_TRUE(submenu.enabled);
    for (const auto& item : submenu.items) EXPECT_TRUE(item.enabled);
  }
}

TEST(ApplicationMenu, PassesAnInstallFailureOn) {
  TempDir dir;
  RecordingApp app(dir.path());
  // Makes set_menu fail with this text, which build_menu must return unchanged.
  app.fail_menu = "sin barra de menús";
  EXPECT_EQ(build_menu(app).error(), "sin barra de menús");
}

TEST(MenuActions, ChangeOpensOrFocusesTheSettingsWindow) {
  TempDir dir;
  RecordingApp app(dir.path());
  handle_menu_event(app, {"change"});
  // The first event left a settings window in the app, so the second must find and focus it;
  // asking for another with that label would make RecordingApp throw.
  handle_menu_event(app, {"change"});
  EXPECT_EQ(app.log, (std::vector<std::string>{"create settings", "focus settings"}));
}

TEST(MenuActions, ReloadActsOnTheMainWindowOnly) {
  TempDir dir;
  RecordingApp app(dir.path());
  // Put in place without a log entry. The reference stays valid when "main" is added later,
  // because the app holds each window through its own pointer.
  auto& onboarding = app.open({.label = "onboarding"});
  handle_menu_event(app, {"reload"});
  EXPECT_TRUE(onboarding.scripts.empty());
  auto& main = app.open({.label = "main"});
  handle_menu_event(app, {"reload"});
  EXPECT_EQ(main.scripts, (std::vector<std::string>{"window.location.reload()"}));
}

TEST(MenuActions, AboutChoosesMainThenOnboardingNeverSettings) {
  // The doubled backslash keeps \n as two characters in the script, so JavaScript makes the line
  // break inside the alert; a real line break there would end the string literal early.
  const std::string script = "alert(\"KIVO Desktop " + std::string(config::application_version) +
                             "\\n\xC2\xA9 2026 Marelo Works\");";
  struct Case {
    std::vector<std::string> open;
    std::string shown_in;  // empty: nowhere
  };
  // The order in which windows are tried decides: with all three open only "main" gets the script,
  // with "onboarding" and "settings" it is "onboarding", and "settings" alone gets nothing.
  const std::vector<Case> cases = {
      {{"main"}, "main"},
      {{"onboarding"}, "onboarding"},
      {{"settings"}, ""},
      {{}, ""},
      {{"main", "onboarding", "settings"}, "main"},
      {{"onboarding", "settings"}, "onboarding"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    RecordingApp app(dir.path());
    for (const auto& label : c.open) app.open({.label = label});
    handle_menu_event(app, {"about"});
    // Looks at every open window, so a script sent to a second window as well would also fail the
    // case.
    for (const auto& label : c.open) {
      const auto& scripts = app.find(label)->scripts;
      if (label == c.shown_in)
        EXPECT_EQ(scripts, std::vector<std::string>{script});
      else
        EXPECT_TRUE(scripts.empty()) << label;
    }
  }
}

TEST(MenuActions, OpenHandsTheStoredAddressToTheOpener) {
  testing::RecordingOpener opener;
  TempDir dir;
  RecordingApp app(dir.path());
  // No address is stored yet, so this first activation must start nothing.
  handle_menu_event(app, {"open"});
  ASSERT_TRUE(server::store_server(app, "https://servidor.example/app"));
  // The same event now has an address to pass on, and its start is the only one expected.
  handle_menu_event(app, {"open"});
  EXPECT_EQ(opener.wait_for(1), (std::vector<std::string>{"1:https://servidor.example/app"}));
  // Give a stray start from the first activation time to show up: there must be none.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(opener.wait_for(1).size(), 1u);
}

TEST(MenuActions, UnknownIdsAndOtherCasesDoNothing) {
  TempDir dir;
  RecordingApp app(dir.path());
  auto& main = app.open({.label = "main"});
  // Ids must match exactly, including case, spaces and line ends. "quit" and "cut" exist in the
  // menu only as kinds, without an id, so as ids they are unknown too.
  for (const char* id : {"Reload", "reload ", "", "quit", "cut", "about\n"})
    handle_menu_event(app, {id});
  EXPECT_TRUE(app.log.empty());
  EXPECT_TRUE(main.scripts.empty());
}

}  // namespace
}  // namespace kivo::windows
