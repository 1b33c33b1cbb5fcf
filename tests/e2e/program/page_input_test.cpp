// The connection page under a real mouse and keyboard (xdotool): which right-clicks open the
// engine's menu and what it holds, and how keyboard focus on the buttons looks.
#include <gtk/gtk.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "program_fixture.h"
#include "shell/testing/testing.h"

namespace kivo::e2e {
namespace {

using shell::testing::wait_until;

// The items of every context menu that the engine shows now (GTK pop-up windows holding a menu),
// without separators.
std::vector<std::vector<std::string>> shown_menus() {
  std::vector<std::vector<std::string>> menus;
  GList* windows = gtk_window_list_toplevels();
  for (GList* it = windows; it != nullptr; it = it->next) {
    auto* window = GTK_WINDOW(it->data);
    if (gtk_window_get_window_type(window) != GTK_WINDOW_POPUP ||
        !gtk_widget_get_visible(GTK_WIDGET(window))) {
      continue;
    }
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child == nullptr || !GTK_IS_MENU(child)) continue;
    std::vector<std::string> items;
    GList* entries = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* entry = entries; entry != nullptr; entry = entry->next) {
      if (!GTK_IS_MENU_ITEM(entry->data) || GTK_IS_SEPARATOR_MENU_ITEM(entry->data) ||
          !gtk_widget_get_visible(GTK_WIDGET(entry->data))) {
        continue;
      }
      const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(entry->data));
      items.emplace_back(label != nullptr ? label : "");
    }
    g_list_free(entries);
    menus.push_back(std::move(items));
  }
  g_list_free(windows);
  return menus;
}

void close_menus() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* it = windows; it != nullptr; it = it->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(it->data));
    if (child != nullptr && GTK_IS_MENU(child)) gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
  }
  g_list_free(windows);
}

// Runs xdotool, "%w" standing for the window; the test's own loop handles what it sends later.
void xdotool(unsigned long window, std::string arguments) {
  if (const auto at = arguments.find("%w"); at != std::string::npos) {
    arguments.replace(at, 2, std::to_string(window));
  }
  ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

TEST_F(ProgramTest, RightClickOpensOnlyTheFieldsEditingMenu) {
  // The engine's own item labels, untranslated whatever the machine's language.
  setenv("LC_ALL", "C.UTF-8", 1);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    const auto window = shell::testing::x11_window(app, "onboarding");
    ASSERT_TRUE(window);
    // What the page saw of each right-click, after its own handler ran.
    js(app, "onboarding", R"(
      window.seen = [];
      document.addEventListener('contextmenu',
          (e) => window.seen.push([e.target.id || e.target.className, e.defaultPrevented]));
      document.addEventListener('mousemove', (e) => { window.pointer = [e.clientX, e.clientY]; });
      return true;)");
    // Where the page lies in the window (below a menu bar, if any): move once and ask the page.
    xdotool(*window, "mousemove --window %w 40 400");
    ASSERT_TRUE(wait_js(app, "onboarding", "return Array.isArray(window.pointer)"));
    const auto pointer = nlohmann::json::parse(js(app, "onboarding", "return window.pointer"));
    const int dx = 40 - pointer[0].get<int>();
    const int dy = 400 - pointer[1].get<int>();

    const std::vector<std::string> targets = {"#titulo",    ".card", "#conectar",
                                              "#navegador", ".foot", "#url"};
    for (const auto& selector : targets) {
      const auto at =
          nlohmann::json::parse(js(app, "onboarding",
                                   "const r = document.querySelector(" + literal(selector) +
                                       ").getBoundingClientRect();"
                                       "return [Math.round(r.left + 12),"
                                       "        Math.round(r.top + r.height / 2)];"));
      const int before = std::stoi(js(app, "onboarding", "return window.seen.length"));
      xdotool(*window, "mousemove --window %w " + std::to_string(at[0].get<int>() + dx) + " " +
                           std::to_string(at[1].get<int>() + dy) + " click 3");
      ASSERT_TRUE(
          wait_js(app, "onboarding", "return window.seen.length > " + std::to_string(before)))
          << selector << ": the right-click never reached the page";
      const bool in_field = selector == "#url";
      if (in_field) {
        ASSERT_TRUE(wait_until([] { return !shown_menus().empty(); }, 5s))
            << "no menu in the address field";
      } else {
        settle();
      }
      const auto menus = shown_menus();
      close_menus();
      ASSERT_TRUE(wait_until([] { return shown_menus().empty(); }, 5s));
      if (!in_field) {
        EXPECT_TRUE(menus.empty()) << selector << " opened a menu of " << menus.front().size();
        continue;
      }
      ASSERT_EQ(menus.size(), 1u);
      // Editing items only; the browsing ones never appear.
      const std::set<std::string> editing = {"Cu_t",
                                             "_Copy",
                                             "_Paste",
                                             "_Delete",
                                             "Select _All",
                                             "Insert _Emoji",
                                             "_Undo",
                                             "_Redo",
                                             "Paste as Plain Text",
                                             "_Insert Unicode Control Character"};
      EXPECT_FALSE(menus.front().empty());
      for (const auto& item : menus.front()) {
        EXPECT_TRUE(editing.contains(item)) << "not an editing item: " << item;
      }
    }
    EXPECT_EQ(js(app, "onboarding", "return window.seen"),
              R"([["titulo",true],["form",true],["conectar",true],["navegador",true],)"
              R"(["foot",true],["url",false]])");
  });
}

// Tab from the field to each button: the keyboard focus shows the field's accent border and soft
// ring, not the engine's own ring.
TEST_F(ProgramTest, KeyboardFocusOnTheButtonsHasTheAccentLook) {
  run_program([&](shell::App& app) {
    ASSERT_TRUE(connection_page_ready(app, "onboarding"));
    const auto window = shell::testing::x11_window(app, "onboarding");
    ASSERT_TRUE(window);
    xdotool(*window, "windowfocus --sync %w");
    for (const std::string id : {"conectar", "navegador"}) {
      xdotool(*window, "key --clearmodifiers Tab");
      ASSERT_TRUE(wait_js(app, "onboarding",
                          "return document.activeElement?.id === " + literal(id) +
                              " && document.activeElement.matches(':focus-visible')"))
          << id << ": " << js(app, "onboarding", "return document.activeElement?.id");
      // The transition ends before the look is taken.
      EXPECT_TRUE(wait_js(app, "onboarding",
                          "const style = getComputedStyle(document.activeElement);"
                          "return style.outlineStyle === 'none' &&"
                          "  style.borderTopColor === 'rgb(255, 107, 61)' &&"
                          "  style.boxShadow === 'rgba(255, 107, 61, 0.13) 0px 0px 0px 4px'"))
          << id << ": "
          << js(app, "onboarding",
                "const style = getComputedStyle(document.activeElement);"
                "return [style.outlineStyle, style.borderTopColor, style.boxShadow]");
    }
    keep_screenshot(app, "onboarding", "onboarding-browser-button-focused.png", {540, 700});
  });
}

}  // namespace
}  // namespace kivo::e2e
