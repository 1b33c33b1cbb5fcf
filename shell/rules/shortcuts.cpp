#include "shell/rules/shortcuts.h"

namespace kivo::shell::rules {

namespace {

std::optional<Shortcut> zoom_find_or_print(const KeyChord& chord) {
  if (!chord.primary || chord.alt) return std::nullopt;
  switch (chord.key) {
    // "+" needs Shift on many layouts, and Ctrl+Shift+"=" is what a user types for Ctrl+"+".
    case Key::plus:
    case Key::equal:
    case Key::keypad_plus:
      return Shortcut::zoom_in;
    default:
      break;
  }
  if (chord.shift) return std::nullopt;
  switch (chord.key) {
    case Key::minus:
    case Key::keypad_minus:
      return Shortcut::zoom_out;
    case Key::digit_0:
    case Key::keypad_0:
      return Shortcut::zoom_reset;
    case Key::f:
      return Shortcut::find;
    case Key::p:
      return Shortcut::print;
    default:
      return std::nullopt;
  }
}

std::optional<Shortcut> history(Platform platform, const KeyChord& chord) {
  const bool bare = !chord.primary && !chord.alt && !chord.shift;
  if (bare && chord.key == Key::browser_back) return Shortcut::back;
  if (bare && chord.key == Key::browser_forward) return Shortcut::forward;
  if (platform == Platform::macos) {
    if (!chord.primary || chord.alt || chord.shift) return std::nullopt;
    if (chord.key == Key::bracket_left || chord.key == Key::left) return Shortcut::back;
    if (chord.key == Key::bracket_right || chord.key == Key::right) return Shortcut::forward;
    return std::nullopt;
  }
  if (!chord.alt || chord.primary || chord.shift) return std::nullopt;
  if (chord.key == Key::left) return Shortcut::back;
  if (chord.key == Key::right) return Shortcut::forward;
  return std::nullopt;
}

// Ctrl+R (Command+R), and F5 on freedesktop; with Shift, or F5 with Ctrl, past the cache.
std::optional<Shortcut> reload(Platform platform, const KeyChord& chord) {
  if (chord.alt) return std::nullopt;
  if (chord.key == Key::r && chord.primary) {
    return chord.shift ? Shortcut::reload_bypassing_cache : Shortcut::reload;
  }
  if (chord.key == Key::f5 && platform == Platform::freedesktop) {
    return chord.primary || chord.shift ? Shortcut::reload_bypassing_cache : Shortcut::reload;
  }
  return std::nullopt;
}

// F11 on freedesktop; Control+Command+F on macOS, where Control is among the "other" modifiers.
std::optional<Shortcut> full_screen(Platform platform, const KeyChord& chord) {
  if (platform == Platform::macos) {
    const bool mac_chord =
        chord.key == Key::f && chord.primary && chord.other && !chord.alt && !chord.shift;
    return mac_chord ? std::optional(Shortcut::full_screen) : std::nullopt;
  }
  const bool bare = !chord.primary && !chord.alt && !chord.shift && !chord.other;
  return bare && chord.key == Key::f11 ? std::optional(Shortcut::full_screen) : std::nullopt;
}

}  // namespace

std::optional<Shortcut> shortcut_for(Platform platform, const KeyChord& chord) {
  if (auto shortcut = full_screen(platform, chord)) return shortcut;
  if (chord.other) return std::nullopt;
  if (auto shortcut = history(platform, chord)) return shortcut;
  if (auto shortcut = reload(platform, chord)) return shortcut;
  return zoom_find_or_print(chord);
}

bool before_the_page(Shortcut shortcut) {
  return shortcut == Shortcut::back || shortcut == Shortcut::forward ||
         shortcut == Shortcut::full_screen;
}

}  // namespace kivo::shell::rules
