// The keys, mouse buttons and wheel moves that are ours rather than the page's: the application's
// Quit (before the page, for every view), and for remote pages back and forward, zoom and find
// once the page has left them unhandled. The one handler of each of the web view's key
// equivalent, button and wheel calls. Built with ARC.
#import <WebKit/WebKit.h>

#include <optional>

#include "shell/engine/view_mac.h"
#include "shell/platform.h"
#include "shell/rules/shortcuts.h"

using kivo::shell::engine::MacView;
using kivo::shell::rules::Key;
using kivo::shell::rules::Shortcut;

namespace {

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

// Command+Q alone: the application menu's Quit.
bool is_quit(NSEvent* event) {
  const NSEventModifierFlags modifiers =
      event.modifierFlags & (NSEventModifierFlagCommand | NSEventModifierFlagOption |
                             NSEventModifierFlagShift | NSEventModifierFlagControl);
  return modifiers == NSEventModifierFlagCommand &&
         [event.charactersIgnoringModifiers.lowercaseString isEqualToString:@"q"];
}

bool is_history_button(NSEvent* event) {
  return event.buttonNumber == 3 || event.buttonNumber == 4;
}

// The view of a remote page that holds this web view; nothing for our own pages.
MacView* remote_view(KivoWebView* webView) {
  MacView* view = webView.owner;
  return view != nullptr && !view->own_pages() ? view : nullptr;
}

}  // namespace

@implementation KivoWebView {
  // A touchpad's small wheel steps, until they add up to one zoom step.
  double _pendingZoom;
}

// WebKit claims every key equivalent for the page the first time it sees one, and sends it again
// when the page leaves it unhandled; only then does the superclass answer NO, and the key is ours.
// A stuck page never hands it back: Quit goes to the menu first, as Ctrl+Q does on Linux. The
// menu bar itself is the system's Control+F2, which never passes through the page.
- (BOOL)performKeyEquivalent:(NSEvent*)event {
  if (event.type == NSEventTypeKeyDown && is_quit(event) &&
      [NSApp.mainMenu performKeyEquivalent:event]) {
    return YES;
  }
  if ([super performKeyEquivalent:event]) return YES;
  MacView* view = remote_view(self);
  if (view == nullptr || event.type != NSEventTypeKeyDown) return NO;
  const auto shortcut = shortcut_of(event);
  if (!shortcut) return NO;
  view->events().shortcut(*shortcut);
  return YES;
}

// The mouse's back and forward buttons (3 and 4 to AppKit) mean nothing to a page.
- (void)otherMouseDown:(NSEvent*)event {
  MacView* view = remote_view(self);
  if (view == nullptr || !is_history_button(event)) {
    [super otherMouseDown:event];
    return;
  }
  view->events().shortcut(event.buttonNumber == 3 ? Shortcut::back : Shortcut::forward);
}

- (void)otherMouseUp:(NSEvent*)event {
  if (remote_view(self) == nullptr || !is_history_button(event)) [super otherMouseUp:event];
}

// Command+wheel zooms, before the page, which would scroll with it. A touchpad's precise deltas
// come in points, about 40 to one wheel notch.
- (void)scrollWheel:(NSEvent*)event {
  MacView* view = remote_view(self);
  if (view == nullptr || (event.modifierFlags & NSEventModifierFlagCommand) == 0) {
    [super scrollWheel:event];
    return;
  }
  _pendingZoom +=
      event.hasPreciseScrollingDeltas ? event.scrollingDeltaY / 40.0 : event.scrollingDeltaY;
  if (_pendingZoom > -1 && _pendingZoom < 1) return;
  const bool zoom_in = _pendingZoom > 0;
  _pendingZoom = 0;
  view->events().shortcut(zoom_in ? Shortcut::zoom_in : Shortcut::zoom_out);
}

@end
