// The web view of a remote page on macOS: back, forward, zoom and find keys once the page has
// left them unhandled, and the mouse's back and forward buttons. Built with ARC.
#import <WebKit/WebKit.h>

#include <optional>

#include "shell/engine/view_mac.h"
#include "shell/rules/shortcuts.h"

namespace {

using kivo::shell::rules::Shortcut;
using kivo::shell::rules::Key;

Key key_of(NSEvent* event) {
  NSString* characters = event.charactersIgnoringModifiers;
  if (characters.length == 0) return Key::other;
  // Arrow keys carry the numeric-pad flag too; only the signs and 0 are told apart by it.
  const bool keypad = (event.modifierFlags & NSEventModifierFlagNumericPad) != 0;
  switch ([characters characterAtIndex:0]) {
    case NSLeftArrowFunctionKey:
      return Key::left;
    case NSRightArrowFunctionKey:
      return Key::right;
    case '[':
      return Key::bracket_left;
    case ']':
      return Key::bracket_right;
    case '+':
      return keypad ? Key::keypad_plus : Key::plus;
    case '=':
      return Key::equal;
    case '-':
      return keypad ? Key::keypad_minus : Key::minus;
    case '0':
      return keypad ? Key::keypad_0 : Key::digit_0;
    case 'f':
    case 'F':
      return Key::f;
    default:
      return Key::other;
  }
}

std::optional<Shortcut> shortcut_of(NSEvent* event) {
  const NSEventModifierFlags flags = event.modifierFlags;
  return kivo::shell::rules::shortcut_for(kivo::shell::this_platform,
                                          {.key = key_of(event),
                                           .primary = (flags & NSEventModifierFlagCommand) != 0,
                                           .alt = (flags & NSEventModifierFlagOption) != 0,
                                           .shift = (flags & NSEventModifierFlagShift) != 0,
                                           .other = (flags & NSEventModifierFlagControl) != 0});
}

bool is_history_button(NSEvent* event) {
  return event.buttonNumber == 3 || event.buttonNumber == 4;
}

}  // namespace

@implementation KivoWebView

// WebKit claims every key equivalent for the page the first time it sees one, and sends it again
// when the page leaves it unhandled; only then does the superclass answer NO, and the key is ours.
- (BOOL)performKeyEquivalent:(NSEvent*)event {
  if ([super performKeyEquivalent:event]) return YES;
  if (self.shortcutEvents == nullptr || event.type != NSEventTypeKeyDown) return NO;
  const auto shortcut = shortcut_of(event);
  if (!shortcut) return NO;
  self.shortcutEvents->shortcut(*shortcut);
  return YES;
}

// The mouse's back and forward buttons (3 and 4 to AppKit) mean nothing to a page.
- (void)otherMouseDown:(NSEvent*)event {
  if (self.shortcutEvents == nullptr || !is_history_button(event)) {
    [super otherMouseDown:event];
    return;
  }
  self.shortcutEvents->shortcut(event.buttonNumber == 3 ? Shortcut::back : Shortcut::forward);
}

- (void)otherMouseUp:(NSEvent*)event {
  if (self.shortcutEvents == nullptr || !is_history_button(event)) [super otherMouseUp:event];
}

@end
