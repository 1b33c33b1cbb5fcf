#ifdef __WXGTK__

#include <glib/gstdio.h>

#include "shell/wx/engine_gtk.h"

namespace kivo::shell::native {

// WebKit's default context keeps local storage, IndexedDB and caches under the program name, so
// naming the process after the identifier puts them in the app's own data and cache directories.
void name_process(const std::string& identifier) {
  if (!identifier.empty()) g_set_prgname(identifier.c_str());
}

// WebKitGTK keeps cookies in memory only unless it is given a file: without this, users would
// log in to their installation again at every start.
void keep_website_data(WebKitWebContext* context, const std::filesystem::path& data_dir) {
  if (g_mkdir_with_parents(data_dir.c_str(), 0700) != 0) return;
  const auto cookies = data_dir / "cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                               cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace kivo::shell::native

#endif
