/*
 * Checks which open window is brought to the front, given by its label, or nothing when none is
 * open. The kind of window decides first, and the order of the list matters between windows of the
 * same kind.
 */
#include "shell/rules/front_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo::shell::rules {
namespace {

TEST(FrontWindow, TheMainWindowElseAConnectionWindowElseAPagesWindow) {
  const OpenWindow main{"main"};
  const OpenWindow onboarding{"onboarding", true};
  const OpenWindow settings{"settings", true};
  const OpenWindow popup{"popup-3", false, true};
  struct Case {
    const char* name;
    std::vector<OpenWindow> windows;
    std::optional<std::string> front;
  };
  // A popup listed first still loses to the windows behind it.
  const Case cases[] = {
      {"none", {}, std::nullopt},
      {"main alone", {main}, "main"},
      {"main behind a popup and settings", {popup, settings, main}, "main"},
      {"connection window without main", {popup, onboarding}, "onboarding"},
      {"the first of two connection windows", {settings, onboarding}, "settings"},
      {"only a page's window", {popup}, "popup-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(window_to_front(c.windows), c.front) << c.name;
}

}  // namespace
}  // namespace kivo::shell::rules
