// Ctrl+Q and F10 belong to the application before the page: they reach the window's menu even
// while the page is stuck, when the engine would hold back every key it gives the page.
#include "shell/engine/view_gtk.h"

namespace kivo::shell::engine {

namespace {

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

gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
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

}  // namespace

void GtkView::watch_reserved_keys() {
  // Connected before the engine's own handler runs, which would hand the key to the page first.
  connect(view_, "key-press-event", G_CALLBACK(on_key));
}

}  // namespace kivo::shell::engine
