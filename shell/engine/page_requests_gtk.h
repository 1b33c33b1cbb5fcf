// WebKitGTK's side of what pages ask for (page_events.h): the view's dialogs, printing,
// permissions, notifications and responses it cannot show, and the web context's downloads.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "shell/engine/engine.h"

namespace kivo::shell::engine {

// Hands the view's requests to `setup.page_events`; our own pages get only their dialogs and
// printing, everything else is refused for them.
void watch_page_requests(WebKitWebView* view, const ViewSetup& setup);
// Before the view's owner goes: from then on every request is refused or dismissed.
void forget_page_requests(WebKitWebView* view);
// What the view's handlers are connected with: a probe that takes their place blocks them by it.
gpointer page_requests_data(WebKitWebView* view);
// The events of a view that shows remote pages; nothing for our own pages or a forgotten view.
PageEvents* remote_page_events(WebKitWebView* view);

// Every download of the context goes to the user's download folder and is reported to the view
// that started it; a download without a remote page's view is cancelled.
void watch_downloads(WebKitWebContext* context);
// Tells each new web process the remembered notification answers.
void keep_notification_permissions(WebKitWebContext* context,
                                   std::function<NotificationOrigins()> origins);

}  // namespace kivo::shell::engine
