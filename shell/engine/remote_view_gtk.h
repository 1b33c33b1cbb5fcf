// What a view of a remote page does beyond showing it: new windows, links to other sites and
// applications, shortcut keys, find in page, and asking the page before it goes. Each connects
// its handlers through GtkView::connect, so that they go with the view.
#pragma once

#include "shell/engine/view_gtk.h"

namespace kivo::shell::engine {

// window.open and links to new windows become views of their own (ViewEvents::open_window),
// shown on ready-to-show, titled after their page, closed by window.close().
void open_new_windows(GtkView& view);
// Links to other sites' new windows and to other applications leave through the system's opener;
// addresses the engine cannot show are ignored.
void route_links(GtkView& view);
// Back, forward, zoom and find keys and buttons, after the page has left them unhandled.
void connect_shortcuts(GtkView& view);
void connect_find(GtkView& view);
// The page's beforeunload question goes to ViewEvents::confirm_leave.
void ask_before_leaving(GtkView& view);

}  // namespace kivo::shell::engine
