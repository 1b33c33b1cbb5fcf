#include <optional>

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

std::optional<Shortcut> shortcut_of(const GdkEventKey* event) {
  const auto state = static_cast<GdkModifierType>(event->state);
  return native::shortcut_for(
      this_platform, {.key = key_of(event->keyval),
                      .primary = (state & GDK_CONTROL_MASK) != 0,
                      .alt = (state & GDK_MOD1_MASK) != 0,
                      .shift = (state & GDK_SHIFT_MASK) != 0,
                      .other = (state & (GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK)) != 0});
}

bool is_history(Shortcut shortcut) {
  return shortcut == Shortcut::back || shortcut == Shortcut::forward;
}

// Before the page: the engine takes every arrow key for scrolling and never hands Alt+Left or
// Alt+Right back, so these are ours, as a browser's back and forward keys are.
gboolean on_key_press_first(GtkWidget*, GdkEventKey* event, gpointer data) {
  const auto shortcut = shortcut_of(event);
  if (!shortcut || !is_history(*shortcut)) return FALSE;
  self(data).events().shortcut(*shortcut);
  return TRUE;
}

// Connected after WebKit's own handler: WebKit sends every key to the page first and hands on,
// by emitting it again, only what the page left unhandled, so a page's own Ctrl+F or Ctrl+plus
// wins as it does in a browser.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  const auto shortcut = shortcut_of(event);
  if (!shortcut || is_history(*shortcut)) return FALSE;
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

// Ctrl+wheel, before the page: the engine would scroll with it, and hands on only the wheel
// events that scroll nothing. A touchpad's smooth scrolling comes in small steps, which add up
// to one zoom step per wheel notch's worth.
gboolean on_scroll(GtkWidget* widget, GdkEventScroll* event, gpointer data) {
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  double steps = 0;
  if (event->direction == GDK_SCROLL_UP) {
    steps = -1;
  } else if (event->direction == GDK_SCROLL_DOWN) {
    steps = 1;
  } else if (event->direction == GDK_SCROLL_SMOOTH) {
    constexpr const char* key = "kivo-zoom-scroll";
    auto* pending = static_cast<double*>(g_object_get_data(G_OBJECT(widget), key));
    if (pending == nullptr) {
      pending = new double(0);
      g_object_set_data_full(G_OBJECT(widget), key, pending,
                             [](gpointer p) { delete static_cast<double*>(p); });
    }
    *pending += event->delta_y;
    if (*pending > -1 && *pending < 1) return TRUE;
    steps = *pending;
    *pending = 0;
  }
  // Sideways scrolling is the page's.
  if (steps == 0) return event->direction == GDK_SCROLL_SMOOTH ? TRUE : FALSE;
  self(data).events().shortcut(steps < 0 ? Shortcut::zoom_in : Shortcut::zoom_out);
  return TRUE;
}

}  // namespace

void connect_shortcuts(GtkView& view) {
  view.connect(view.webkit(), "key-press-event", G_CALLBACK(on_key_press_first));
  view.connect(view.webkit(), "key-press-event", G_CALLBACK(on_key_press), G_CONNECT_AFTER);
  view.connect(view.webkit(), "button-press-event", G_CALLBACK(on_button_press));
  view.connect(view.webkit(), "button-release-event", G_CALLBACK(on_button_release));
  view.connect(view.webkit(), "scroll-event", G_CALLBACK(on_scroll));
}

void GtkView::go_back() { webkit_web_view_go_back(view_); }

void GtkView::go_forward() { webkit_web_view_go_forward(view_); }

double GtkView::zoom() const { return webkit_web_view_get_zoom_level(view_); }

void GtkView::set_zoom(double level) { webkit_web_view_set_zoom_level(view_, level); }

}  // namespace kivo::shell::engine
