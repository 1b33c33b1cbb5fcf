// The keys of a window that shows a remote page, none of them a menu item: back and forward,
// reload, full screen, print, zoom and find. The engine reports most of them only after the page
// has left them unhandled.
#pragma once

#include <optional>

#include "shell/platform.h"

namespace kivo::shell::rules {

enum class Shortcut {
  back,
  forward,
  reload,
  reload_bypassing_cache,
  full_screen,
  print,
  zoom_in,
  zoom_out,
  zoom_reset,
  find,
};

// The keys that take part in a shortcut, whatever the keyboard layout calls them.
enum class Key {
  other,
  left,
  right,
  bracket_left,
  bracket_right,
  plus,
  equal,
  minus,
  digit_0,
  keypad_plus,
  keypad_minus,
  keypad_0,
  f,
  p,
  r,
  f5,
  f11,
  browser_back,
  browser_forward,
};

struct KeyChord {
  Key key = Key::other;
  bool primary = false;  // Ctrl on freedesktop, Command on macOS
  bool alt = false;      // Alt, Option
  bool shift = false;
  bool other = false;  // any other modifier: Super on freedesktop, Control on macOS
};

std::optional<Shortcut> shortcut_for(Platform platform, const KeyChord& chord);

// Those that go before the page: a page can neither keep the user from them nor see them.
bool before_the_page(Shortcut shortcut);

}  // namespace kivo::shell::rules
