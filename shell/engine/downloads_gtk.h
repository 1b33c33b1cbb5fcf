// Every download of the web context: started only within the user's gesture (or for a site the
// user let go beyond), written under a hidden name in the user's download folder, given its own
// name only when complete, never in place of an existing file, and reported to the view that
// started it as it goes and at its end. A download's state lives here from its start to its end,
// whatever happens to its window meanwhile; those still under way when the engine goes are
// cancelled, and leave nothing behind.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/engine/gobject_gtk.h"

namespace kivo::shell::engine {

class Downloads {
 public:
  explicit Downloads(WebKitWebContext* context);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  class Download;

 private:
  static void on_started(WebKitWebContext* context, WebKitDownload* download, gpointer data);
  // Called once the download has ended, from its last signal.
  void ended(Download& download);
  static gboolean on_sweep(gpointer data);

  std::vector<std::unique_ptr<Download>> under_way_;
  std::vector<std::unique_ptr<Download>> ended_;
  guint sweep_ = 0;
  std::uint64_t last_id_ = 0;
  Signals signals_;
};

}  // namespace kivo::shell::engine
