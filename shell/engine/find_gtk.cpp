// The match count of find in page, as the engine reports it.
#include "shell/engine/view_gtk.h"

namespace kivo::shell::engine {

namespace {

void on_counted(WebKitFindController*, guint matches, gpointer data) {
  view_of(data).events().found(static_cast<int>(matches));
}

void on_failed(WebKitFindController*, gpointer data) { view_of(data).events().found(0); }

}  // namespace

void connect_find(GtkView& view) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(view.webkit());
  view.connect(finder, "counted-matches", G_CALLBACK(on_counted));
  view.connect(finder, "failed-to-find-text", G_CALLBACK(on_failed));
}

}  // namespace kivo::shell::engine
