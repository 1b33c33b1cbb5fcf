// The keys, mouse buttons and wheel moves that are ours rather than the page's: the application's
// keys (before the page, for every view), and for remote pages back and forward, full screen,
// reload, print, zoom and find.
// The one handler of each of the view's key-press (before and after the page), button and
// scroll signals.
#include <optional>

#include "shell/engine/view_gtk.h"
#include "shell/platform.h"

namespace kivo::shell::engine {

namespace {

rules::Key key_of(guint keyval) {
  using rules::Key;
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return rules::Key::left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return rules::Key::right;
    case GDK_KEY_bracketleft:
      return rules::Key::bracket_left;
    case GDK_KEY_bracketright:
      return rules::Key::bracket_right;
    case GDK_KEY_plus:
      return rules::Key::plus;
    case GDK_KEY_equal:
      return rules::Key::equal;
    case GDK_KEY_minus:
      return rules::Key::minus;
    case GDK_KEY_0:
      return rules::Key::digit_0;
    case GDK_KEY_KP_Add:
      return rules::Key::keypad_plus;
    case GDK_KEY_KP_Subtract:
      return rules::Key::keypad_minus;
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
      return rules::Key::keypad_0;
    case GDK_KEY_f:
    case GDK_KEY_F:
      return rules::Key::f;
    case GDK_KEY_p:
    case GDK_KEY_P:
      return rules::Key::p;
    case GDK_KEY_r:
    case GDK_KEY_R:
      return rules::Key::r;
    case GDK_KEY_F5:
    case GDK_KEY_Reload:
      return rules::Key::f5;
    case GDK_KEY_F11:
      return rules::Key::f11;
    case GDK_KEY_Back:
      return rules::Key::browser_back;
    case GDK_KEY_Forward:
      return rules::Key::browser_forward;
    default:
      return rules::Key::other;
  }
}

std::optional<rules::Shortcut> shortcut_of(const GdkEventKey* event) {
  const auto state = static_cast<GdkModifierType>(event->state);
  return rules::shortcut_for(
      this_platform, {.key = key_of(event->keyval),
                      .primary = (state & GDK_CONTROL_MASK) != 0,
                      .alt = (state & GDK_MOD1_MASK) != 0,
                      .shift = (state & GDK_SHIFT_MASK) != 0,
                      .other = (state & (GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK)) != 0});
}

GtkWidget* find_menu_bar(GtkWidget* widget) {
  if (GTK_IS_MENU_BAR(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
    found = find_menu_bar(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  return found;
}

// Keys that belong to the application. Ctrl+Q and F10 reach the window's menu even while the
// page is stuck, when the engine would hold back every key it gives the page.
gboolean application_key(GtkWidget* widget, GdkEventKey* event) {
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(top)) return FALSE;
  const guint key = gdk_keyval_to_lower(event->keyval);
  if (key == GDK_KEY_q && modifiers == GDK_CONTROL_MASK) {
    // The menu's own accelerator: Salir does what it always does.
    return gtk_window_activate_key(GTK_WINDOW(top), event);
  }
  if (event->keyval == GDK_KEY_F10 && modifiers == 0) {
    GtkWidget* bar = find_menu_bar(top);
    if (bar == nullptr || !gtk_widget_is_visible(bar)) return FALSE;
    gtk_menu_shell_select_first(GTK_MENU_SHELL(bar), FALSE);
    return TRUE;
  }
  return FALSE;
}

// Before the page, which would see every key first. Besides the application's own keys, the
// engine takes every arrow key for scrolling and never hands Alt+Left or Alt+Right back, so
// these are ours before the page, as a browser's back and forward keys are; so is full screen,
// which no page may keep the user in.
gboolean on_key_press_first(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  if (application_key(widget, event) != FALSE) return TRUE;
  GtkView& view = view_of(data);
  if (view.own_pages()) return FALSE;
  const auto shortcut = shortcut_of(event);
  if (!shortcut || !rules::before_the_page(*shortcut)) return FALSE;
  view.events().shortcut(*shortcut);
  return TRUE;
}

// Connected after WebKit's own handler: WebKit sends every key to the page first and hands on,
// by emitting it again, only what the page left unhandled, so a page's own Ctrl+F or Ctrl+plus
// wins as it does in a browser.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  const auto shortcut = shortcut_of(event);
  if (!shortcut || rules::before_the_page(*shortcut)) return FALSE;
  view_of(data).events().shortcut(*shortcut);
  return TRUE;
}

// The mouse's back and forward buttons (8 and 9) mean nothing to the page: WebKit would pass
// them on as presses of no button at all.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS || (event->button != 8 && event->button != 9)) return FALSE;
  view_of(data).events().shortcut(event->button == 8 ? rules::Shortcut::back
                                                     : rules::Shortcut::forward);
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
  view_of(data).events().shortcut(steps < 0 ? rules::Shortcut::zoom_in : rules::Shortcut::zoom_out);
  return TRUE;
}

}  // namespace

void connect_keys(GtkView& view) {
  view.connect(view.webkit(), "key-press-event", G_CALLBACK(on_key_press_first));
  if (view.own_pages()) return;
  view.connect(view.webkit(), "key-press-event", G_CALLBACK(on_key_press), G_CONNECT_AFTER);
  view.connect(view.webkit(), "button-press-event", G_CALLBACK(on_button_press));
  view.connect(view.webkit(), "button-release-event", G_CALLBACK(on_button_release));
  view.connect(view.webkit(), "scroll-event", G_CALLBACK(on_scroll));
}

}  // namespace kivo::shell::engine
