// The application menu: one model shown in every window's bar, own items to the program's
// handlers, standard items with their shortcuts acting on the page or quitting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"

namespace kivo::e2e {
namespace {

using Kind = shell::MenuItem::Kind;
using shell::testing::MenuBarMenu;

// Builds the model the tests install: own items carry an id for the handlers, while standard items
// and separators leave it empty and are told apart by kind. Only the about text can vary, so a
// test can install a second menu that differs in one entry.
shell::Menu application_menu(std::string about_text = "Acerca de KIVO") {
  auto own = [](std::string id, std::string text) {
    return shell::MenuItem{Kind::own, std::move(id), std::move(text), true};
  };
  auto standard = [](Kind kind, std::string text) {
    return shell::MenuItem{kind, "", std::move(text), true};
  };
  const shell::MenuItem separator{Kind::separator, "", "", true};
  // No entry names a shortcut here, so those the tests read back come with the standard kinds.
  return {{{"KIVO",
            true,
            {own("change", "Cambiar servidor…"), own("reload", "Recargar"),
             own("open", "Abrir en el navegador & más"), separator,
             own("about", std::move(about_text)), separator, standard(Kind::quit, "Salir")}},
           {"Editar",
            true,
            {standard(Kind::undo, "Deshacer"), standard(Kind::redo, "Rehacer"), separator,
             standard(Kind::cut, "Cortar"), standard(Kind::copy, "Copiar"),
             standard(Kind::paste, "Pegar"), standard(Kind::select_all, "Seleccionar todo")}}}};
}

// (text, shortcut) of each entry; "-" for a separator.
std::vector<std::vector<std::pair<std::string, std::string>>> entries(
    const std::vector<MenuBarMenu>& bar) {
  std::vector<std::vector<std::pair<std::string, std::string>>> out;
  for (const auto& menu : bar) {
    auto& items = out.emplace_back();
    // The title takes row 0 of its menu, so the item at position i of the model ends up at row i +
    // 1.
    items.emplace_back("title", menu.title);
    for (const auto& item : menu.items) {
      items.emplace_back(item.separator ? "-" : item.text, item.shortcut);
    }
  }
  return out;
}

// Reads the bar at three moments: in a window opened right after the menu was set, in one opened
// later, and in that second window once the menu has been replaced.
TEST(Menu, EveryWindowShowsTheModelWithStandardShortcutsOnly) {
  auto site = standard_site();
  std::optional<std::vector<MenuBarMenu>> main_bar, later_bar, replaced_bar;
  shell::Size before{}, after{};
  shell::Builder builder;
  builder.setup = [](shell::App& app) {
    ASSERT_TRUE(app.set_menu(application_menu()));
    ASSERT_TRUE(app.create_window(external_window("main", "about:blank")));
  };
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
        main_bar = shell::testing::menu_bar(app, "main");
        // A window created after the menu was installed gets it too.
        ASSERT_TRUE(app.create_window(packaged_window("settings")));
        later_bar = shell::testing::menu_bar(app, "settings");
        // The window must reach its final height before it is measured; a size taken earlier could
        // change for reasons that have nothing to do with the menu.
        shell::testing::wait_until(
            [&] { return shell::testing::window_state(app, "settings")->client.height == 700; },
            5s);
        before = shell::testing::window_state(app, "settings")->client;
        // Replaces the menu while both windows are open; the bar and the size are read again from
        // the window that was measured before.
        ASSERT_TRUE(app.set_menu(application_menu("Acerca de")));
        replaced_bar = shell::testing::menu_bar(app, "settings");
        after = shell::testing::window_state(app, "settings")->client;
      });
  ASSERT_TRUE(status) << status.error();
  // A failed ASSERT inside the lambda leaves only the lambda, so an empty optional here shows that
  // the body stopped early, and the dereferences below depend on this check.
  ASSERT_TRUE(main_bar && later_bar && replaced_bar);

  using Entries = std::vector<std::vector<std::pair<std::string, std::string>>>;
  // The ampersand must come back as a plain character, neither dropped nor taken as a mnemonic
  // marker.
  const Entries expected = {{{"title", "KIVO"},
                             {"Cambiar servidor…", ""},
                             {"Recargar", ""},
                             {"Abrir en el navegador & más", ""},
                             {"-", ""},
                             {"Acerca de KIVO", ""},
                             {"-", ""},
                             {"Salir", "Ctrl+Q"}},
                            {{"title", "Editar"},
                             {"Deshacer", "Ctrl+Z"},
                             {"Rehacer", "Ctrl+Shift+Z"},
                             {"-", ""},
                             {"Cortar", "Ctrl+X"},
                             {"Copiar", "Ctrl+C"},
                             {"Pegar", "Ctrl+V"},
                             {"Seleccionar todo", "Ctrl+A"}}};
  EXPECT_EQ(entries(*main_bar), expected);
  EXPECT_EQ(entries(*later_bar), expected);
  // Row 5 of the first menu is the about item: the title is row 0, then three own items, a
  // separator, and this one.
  EXPECT_EQ(entries(*replaced_bar)[0][5], (std::pair<std::string, std::string>{"Acerca de", ""}));
  EXPECT_EQ(before, after) << "the content area keeps its size when the bar is replaced";
}

// Two handlers are registered to show that one does not use up the event before the other sees it.
TEST(Menu, OwnItemsReachEveryHandlerAndStandardItemsNone) {
  auto site = standard_site();
  std::vector<std::string> first, second;
  shell::Builder builder;
  builder.setup = [](shell::App& app) {
    ASSERT_TRUE(app.set_menu(application_menu()));
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
  };
  // The handlers write to the test's own vectors by reference, so these have to outlive run_app.
  builder.menu_handlers.push_back(
      [&](shell::App&, const shell::MenuEvent& event) { first.push_back(event.id); });
  builder.menu_handlers.push_back(
      [&](shell::App&, const shell::MenuEvent& event) { second.push_back(event.id); });
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
        ASSERT_TRUE(shell::testing::activate_own_item(app, "onboarding", "about"));
        ASSERT_TRUE(shell::testing::activate_own_item(app, "onboarding", "change"));
        // Copy and undo are activated after the own items; if they reached the handlers, they
        // would add entries behind "change".
        ASSERT_TRUE(shell::testing::activate_standard_item(app, "onboarding", Kind::copy));
        ASSERT_TRUE(shell::testing::activate_standard_item(app, "onboarding", Kind::undo));
        // Two events are the expected total, and the pause after them leaves time for an unwanted
        // third to show up.
        shell::testing::wait_until([&] { return second.size() >= 2; }, 5s);
        shell::testing::pump_for(200ms);
      });
  ASSERT_TRUE(status) << status.error();
  // Comparing the whole list checks the order and the absence of extra events at once.
  EXPECT_EQ(first, (std::vector<std::string>{"about", "change"}));
  EXPECT_EQ(second, first);
}

TEST(Menu, QuitClosesEveryWindowAndEndsTheLoop) {
  auto site = standard_site();
  bool ended = false;
  shell::Builder builder;
  builder.setup = [](shell::App& app) {
    ASSERT_TRUE(app.set_menu(application_menu()));
    ASSERT_TRUE(app.create_window(external_window("main", "about:blank")));
    ASSERT_TRUE(app.create_window(packaged_window("settings")));
  };
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
        // Quit is chosen in one window and must close the other one as well.
        ASSERT_TRUE(shell::testing::activate_standard_item(app, "settings", Kind::quit));
        // There is no waiting here: the exit request and the closing of both windows must be done
        // by the time the activation returns.
        ended = shell::testing::exit_requested(app) && app.window("main") == nullptr &&
                app.window("settings") == nullptr;
      });
  ASSERT_TRUE(status) << status.error();
  // The value inside status is the exit code of the run, apart from whether the run succeeded at
  // all.
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(ended);
}

TEST(Menu, CtrlQTypedIntoTheWindowQuits) {
  auto site = standard_site();
  bool ended = false;
  shell::Builder builder;
  builder.setup = [](shell::App& app) {
    ASSERT_TRUE(app.set_menu(application_menu()));
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
  };
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
        // xdotool is given no window below, so the keys go to whichever has the focus; without
        // this wait they could be lost.
        ASSERT_TRUE(wait_js(app, "onboarding", "return document.hasFocus()"));
        // Real key events through the X server, to the focused window.
        ASSERT_EQ(std::system("xdotool key --clearmodifiers ctrl+q"), 0);
        // The key travels through the X server, so unlike a direct activation its effect has to be
        // waited for.
        ended = shell::testing::wait_until([&] { return shell::testing::exit_requested(app); }, 5s);
      });
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(ended);
}

TEST(Menu, EditItemsActOnTheFocusedPage) {
  auto site = standard_site();
  std::string pasted;
  shell::Builder builder;
  builder.setup = [](shell::App& app) {
    ASSERT_TRUE(app.set_menu(application_menu()));
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
  };
  const auto status =
      shell::testing::run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
        using shell::testing::activate_standard_item;
        ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
        js(app, "onboarding", R"(
          const field = document.getElementById('direccion');
          field.value = 'servidor.example';
          field.focus();)");
        // Select all followed by cut has to empty the field and leave its text on the clipboard
        // for the pastes below.
        ASSERT_TRUE(activate_standard_item(app, "onboarding", Kind::select_all));
        ASSERT_TRUE(activate_standard_item(app, "onboarding", Kind::cut));
        // An empty field proves that the cut has happened; pasting sooner could mix old text with
        // new.
        ASSERT_TRUE(
            wait_js(app, "onboarding", "return document.getElementById('direccion').value === ''"));
        ASSERT_TRUE(activate_standard_item(app, "onboarding", Kind::paste));
        // Each paste inserts at the caret, which stands after the text of the previous one, so two
        // pastes give the text twice in a row.
        ASSERT_TRUE(activate_standard_item(app, "onboarding", Kind::paste));
        // The text has 16 characters, so a length above 16 is reached only with the second paste,
        // which brings it to 32.
        wait_js(app, "onboarding", "return document.getElementById('direccion').value.length > 16");
        pasted = js(app, "onboarding", "return document.getElementById('direccion').value");
      });
  ASSERT_TRUE(status) << status.error();
  // js returns the value as JSON, hence the quotes inside the expected string.
  EXPECT_EQ(pasted, "\"servidor.exampleservidor.example\"");
}

}  // namespace
}  // namespace kivo::e2e
