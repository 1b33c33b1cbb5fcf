#include "shell/rules/shortcuts.h"

#include <gtest/gtest.h>

namespace kivo::shell::rules {
namespace {

TEST(Shortcuts, KeysOfEachPlatform) {
  struct Case {
    Platform platform;
    KeyChord chord;
    std::optional<Shortcut> shortcut;
  };
  constexpr auto linux_ = Platform::freedesktop;
  constexpr auto mac = Platform::macos;
  using enum Key;
  using enum Shortcut;
  const Case cases[] = {
      {linux_, {.key = left, .alt = true}, back},
      {linux_, {.key = right, .alt = true}, forward},
      {linux_, {.key = browser_back}, back},
      {linux_, {.key = browser_forward}, forward},
      {linux_, {.key = plus, .primary = true, .shift = true}, zoom_in},
      {linux_, {.key = plus, .primary = true}, zoom_in},
      {linux_, {.key = equal, .primary = true}, zoom_in},
      {linux_, {.key = keypad_plus, .primary = true}, zoom_in},
      {linux_, {.key = minus, .primary = true}, zoom_out},
      {linux_, {.key = keypad_minus, .primary = true}, zoom_out},
      {linux_, {.key = digit_0, .primary = true}, zoom_reset},
      {linux_, {.key = keypad_0, .primary = true}, zoom_reset},
      {linux_, {.key = f, .primary = true}, find},
      {linux_, {.key = f5}, reload},
      {linux_, {.key = r, .primary = true}, reload},
      {linux_, {.key = r, .primary = true, .shift = true}, reload_bypassing_cache},
      {linux_, {.key = f5, .primary = true}, reload_bypassing_cache},
      {linux_, {.key = f5, .shift = true}, reload_bypassing_cache},
      {linux_, {.key = f11}, full_screen},
      {linux_, {.key = p, .primary = true}, print},
      // Near misses stay the page's.
      {linux_, {.key = r}, std::nullopt},
      {linux_, {.key = r, .alt = true}, std::nullopt},
      {linux_, {.key = r, .primary = true, .alt = true}, std::nullopt},
      {linux_, {.key = f5, .alt = true}, std::nullopt},
      {linux_, {.key = f11, .primary = true}, std::nullopt},
      {linux_, {.key = f11, .other = true}, std::nullopt},
      {linux_, {.key = p}, std::nullopt},
      {linux_, {.key = p, .primary = true, .shift = true}, std::nullopt},
      {linux_, {.key = left}, std::nullopt},
      {linux_, {.key = left, .primary = true}, std::nullopt},
      {linux_, {.key = left, .alt = true, .shift = true}, std::nullopt},
      {linux_, {.key = left, .primary = true, .alt = true}, std::nullopt},
      {linux_, {.key = bracket_left, .primary = true}, std::nullopt},
      {linux_, {.key = f, .primary = true, .shift = true}, std::nullopt},
      {linux_, {.key = f, .primary = true, .alt = true}, std::nullopt},
      {linux_, {.key = f, .primary = true, .other = true}, std::nullopt},
      {linux_, {.key = minus, .primary = true, .shift = true}, std::nullopt},
      {linux_, {.key = digit_0, .primary = true, .shift = true}, std::nullopt},
      {linux_, {.key = f}, std::nullopt},
      {linux_, {.key = plus}, std::nullopt},
      {linux_, {.key = browser_back, .alt = true}, std::nullopt},
      {linux_, {.key = other, .primary = true}, std::nullopt},
      // Command on macOS; Option+arrows move by words there.
      {mac, {.key = bracket_left, .primary = true}, back},
      {mac, {.key = bracket_right, .primary = true}, forward},
      {mac, {.key = left, .primary = true}, back},
      {mac, {.key = right, .primary = true}, forward},
      {mac, {.key = left, .alt = true}, std::nullopt},
      {mac, {.key = equal, .primary = true}, zoom_in},
      {mac, {.key = minus, .primary = true}, zoom_out},
      {mac, {.key = digit_0, .primary = true}, zoom_reset},
      {mac, {.key = f, .primary = true}, find},
      {mac, {.key = r, .primary = true}, reload},
      {mac, {.key = r, .primary = true, .shift = true}, reload_bypassing_cache},
      {mac, {.key = p, .primary = true}, print},
      // Control+Command+F, the system's own full-screen key.
      {mac, {.key = f, .primary = true, .other = true}, full_screen},
      {mac, {.key = f5}, std::nullopt},
      {mac, {.key = f11}, std::nullopt},
      {mac, {.key = f, .primary = true, .shift = true, .other = true}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortcut_for(c.platform, c.chord), c.shortcut)
        << "platform " << static_cast<int>(c.platform) << " key " << static_cast<int>(c.chord.key)
        << " primary " << c.chord.primary << " alt " << c.chord.alt << " shift " << c.chord.shift;
  }
}

TEST(Shortcuts, HistoryAndFullScreenGoBeforeThePageTheRestAfterIt) {
  using enum Shortcut;
  for (const auto shortcut : {back, forward, full_screen}) EXPECT_TRUE(before_the_page(shortcut));
  for (const auto shortcut :
       {reload, reload_bypassing_cache, print, zoom_in, zoom_out, zoom_reset, find}) {
    EXPECT_FALSE(before_the_page(shortcut)) << static_cast<int>(shortcut);
  }
}

}  // namespace
}  // namespace kivo::shell::rules
