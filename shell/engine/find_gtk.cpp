#include <glib.h>

#include "shell/engine/remote_view_gtk.h"

namespace kivo::shell::engine {

namespace {

constexpr guint32 find_options =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

GtkView& self(gpointer data) { return *static_cast<GtkView*>(data); }

void on_counted(WebKitFindController*, guint matches, gpointer data) {
  self(data).events().found(static_cast<int>(matches));
}

void on_failed(WebKitFindController*, gpointer data) { self(data).events().found(0); }

}  // namespace

void connect_find(GtkView& view) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(view.webkit());
  view.connect(finder, "counted-matches", G_CALLBACK(on_counted));
  view.connect(finder, "failed-to-find-text", G_CALLBACK(on_failed));
}

void GtkView::find(const std::string& text, FindStep step) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(view_);
  switch (step) {
    case FindStep::first:
      webkit_find_controller_search(finder, text.c_str(), find_options, G_MAXUINT);
      webkit_find_controller_count_matches(finder, text.c_str(), find_options, G_MAXUINT);
      return;
    case FindStep::next:
      webkit_find_controller_search_next(finder);
      return;
    case FindStep::previous:
      webkit_find_controller_search_previous(finder);
      return;
  }
}

void GtkView::end_find() {
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view_));
}

}  // namespace kivo::shell::engine
