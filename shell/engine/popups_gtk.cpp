// A remote page's new windows (window.open, links to a new window on its own site), its title, and
// the link context menu's "open in a new window".
#include <string>

#include "shell/engine/view_gtk.h"
#include "shell/rules/link_routes.h"
#include "shell/system/opener.h"

namespace kivo::shell::engine {

namespace {

// WebKit asks for the new view before anything is shown; it must be related to this one. Every
// new window comes here, after the link rules when it has an address: one per click of the user's.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  // window.open comes here before any rule has seen its address: a window whose address would
  // be refused (our own pages, however spelt) is never made, and spends nothing of the click.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && *uri != '\0' &&
      rules::navigation_route(uri, webkit_navigation_action_is_user_gesture(action) != FALSE) ==
          rules::NavigationRoute::ignore) {
    return nullptr;
  }
  if (!within_gesture(view_of(data), rules::PageBurst::windows)) return nullptr;
  auto* popup = static_cast<GtkView*>(view_of(data).events().open_window());
  return popup != nullptr ? GTK_WIDGET(popup->webkit()) : nullptr;
}

void on_ready_to_show(WebKitWebView* view, gpointer data) {
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
  WindowFeatures features;
  if (geometry.width > 0) features.width = geometry.width;
  if (geometry.height > 0) features.height = geometry.height;
  view_of(data).events().ready_to_show(features);
}

void on_close(WebKitWebView*, gpointer data) { view_of(data).events().page_closed(); }

void on_title(GObject* view, GParamSpec*, gpointer data) {
  const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
  view_of(data).events().title_changed(title != nullptr ? title : "");
}

void on_open_elsewhere(GSimpleAction*, GVariant*, gpointer data) {
  system::start_opener(*static_cast<std::string*>(data));
}

// The menu's "open link in new window" asks for no policy decision: a link to another site, or
// to another application, gets an item of ours that hands it on instead.
gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer data) {
  const char* link = webkit_hit_test_result_get_link_uri(hit);
  const char* page = webkit_web_view_get_uri(view);
  if (link == nullptr) return FALSE;
  GList* items = webkit_context_menu_get_items(menu);
  for (GList* item = items; item != nullptr; item = item->next) {
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    if (webkit_context_menu_item_get_stock_action(entry) !=
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW) {
      continue;
    }
    const auto route = rules::new_window_route({.page_url = page != nullptr ? page : "",
                                                .target_url = link,
                                                .link = true,
                                                .user_gesture = true});
    if (route == rules::NewWindowRoute::popup) return FALSE;
    const int position = g_list_position(items, item);
    webkit_context_menu_remove(menu, entry);
    if (route == rules::NewWindowRoute::ignore) return FALSE;
    auto action =
        GRef<GSimpleAction>::adopt(g_simple_action_new("kivo-open-link-elsewhere", nullptr));
    view_of(data).menu_signals().disconnect_all();  // the last menu's item has done its work
    view_of(data).menu_signals().connect_owning(action.get(), "activate",
                                                G_CALLBACK(on_open_elsewhere), std::string(link));
    webkit_context_menu_insert(
        menu,
        webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()),
                                                  "Abrir enlace en una ventana nueva", nullptr),
        position);
    return FALSE;
  }
  return FALSE;
}

}  // namespace

void connect_popups(GtkView& view) {
  view.connect(view.webkit(), "create", G_CALLBACK(on_create));
  view.connect(view.webkit(), "ready-to-show", G_CALLBACK(on_ready_to_show));
  view.connect(view.webkit(), "close", G_CALLBACK(on_close));
  view.connect(view.webkit(), "notify::title", G_CALLBACK(on_title));
  view.connect(view.webkit(), "context-menu", G_CALLBACK(on_context_menu));
}

}  // namespace kivo::shell::engine
