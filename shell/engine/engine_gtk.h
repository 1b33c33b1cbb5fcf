// The WebKitGTK engine's own pieces, shared by its files: the app's scheme and the downloads of
// its web context.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/engine/engine.h"

namespace kivo::shell::engine {

// Serves kivo://localhost/… on `context` for every view of the process; `server` must outlive
// the context.
void register_app_scheme(WebKitWebContext* context, const AssetServer& server);

}  // namespace kivo::shell::engine
