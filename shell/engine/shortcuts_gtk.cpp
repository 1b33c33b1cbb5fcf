#include "shell/engine/remote_view_gtk.h"

namespace kivo::shell::engine {

namespace {

GtkView& self(gpointer data) { return *static_cast<GtkView*>(data); }

native::Key key_of(guint keyval) {
  using native::Key;
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return Key::left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return Key::right;
    case GDK_KEY_bracketleft:
      return Key::bracket_left;
    case GDK_KEY_bracketright:
      return Key::bracket_right;
    case GDK_KEY_plus:
      return Key::plus;
    case GDK_KEY_equal:
      return Key::equal;
    case GDK_KEY_minus:
      return Key::minus;
    case GDK_KEY_0:
      return Key::digit_0;
    case GDK_KEY_KP_Add:
      return Key::keypad_plus;
    case GDK_KEY_KP_Subtract:
      return Key::keypad_minus;
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
      return Key::keypad_0;
    case GDK_KEY_f:
    case GDK_KEY_F:
      return Key::f;
    case GDK_KEY_Back:
      return Key::browser_back;
    case GDK_KEY_Forward:
      return Key::browser_forward;
    default:
      return Key::other;
  }
}

// Connected after WebKit's own handler: WebKit sends every key to the page first and hands on,
// by emitting it again, only what the page left unhandled, so a page's own Ctrl+F or Alt+Left
// wins as it does in a browser.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  const auto state = static_cast<GdkModifierType>(event->state);
  const native::KeyChord chord{
      .key = key_of(event->keyval),
      .primary = (state & GDK_CONTROL_MASK) != 0,
      .alt = (state & GDK_MOD1_MASK) != 0,
      .shift = (state & GDK_SHIFT_MASK) != 0,
      .other = (state & (GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK)) != 0};
  const auto shortcut = native::shortcut_for(this_platform, chord);
  if (!shortcut) return FALSE;
  self(data).events().shortcut(*shortcut);
  return TRUE;
}

// The mouse's back and forward buttons (8 and 9) mean nothing to the page: WebKit would pass
// them on as presses of no button at all.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS || (event->button != 8 && event->button != 9)) return FALSE;
  self(data).events().shortcut(event->button == 8 ? Shortcut::back : Shortcut::forward);
  return TRUE;
}

gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer) {
  return event->button == 8 || event->button == 9 ? TRUE : FALSE;
}

// Ctrl+wheel that the page did not take (WebKit hands unhandled wheel events on, as keys).
gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  double dy = 0;
  if (event->direction == GDK_SCROLL_UP) {
    dy = -1;
  } else if (event->direction == GDK_SCROLL_DOWN) {
    dy = 1;
  } else if (event->direction == GDK_SCROLL_SMOOTH) {
    dy = event->delta_y;
  }
  if (dy == 0) return FALSE;
  self(data).events().shortcut(dy < 0 ? Shortcut::zoom_in : Shortcut::zoom_out);
  return TRUE;
}

}  // namespace

void connect_shortcuts(GtkView& view) {
  view.connect(view.webkit(), "key-press-event", G_CALLBACK(on_key_press), G_CONNECT_AFTER);
  view.connect(view.webkit(), "button-press-event", G_CALLBACK(on_button_press));
  view.connect(view.webkit(), "button-release-event", G_CALLBACK(on_button_release));
  view.connect(view.webkit(), "scroll-event", G_CALLBACK(on_scroll), G_CONNECT_AFTER);
}

void GtkView::go_back() { webkit_web_view_go_back(view_); }

void GtkView::go_forward() { webkit_web_view_go_forward(view_); }

double GtkView::zoom() const { return webkit_web_view_get_zoom_level(view_); }

void GtkView::set_zoom(double level) { webkit_web_view_set_zoom_level(view_, level); }

}  // namespace kivo::shell::engine
