#include "shell/rules/shortcuts.h"

namespace kivo::shell::rules {

namespace {

std::optional<Shortcut> zoom_or_find(const KeyChord& chord) {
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

}  // namespace

std::optional<Shortcut> shortcut_for(Platform platform, const KeyChord& chord) {
  if (chord.other) return std::nullopt;
  if (auto shortcut = history(platform, chord)) return shortcut;
  return zoom_or_find(chord);
}

}  // namespace kivo::shell::rules
