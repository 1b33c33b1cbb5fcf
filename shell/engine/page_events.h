// What a page asks of the window that shows it and what the window is told about it: the page's
// own dialogs, printing, permissions, its notifications and the end of its downloads. Every
// decision is the user's, in the window, or a fixed rule of the engine; never the page's.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/store/downloads.h"
#include "shell/store/site_permissions.h"

namespace kivo::shell::engine {

struct ScriptDialog {
  enum class Kind { alert, confirm, prompt };
  Kind kind = Kind::alert;
  std::string message;
  std::string default_text;  // prompt only
};

struct ScriptDialogAnswer {
  bool confirmed = false;           // confirm and prompt: the user accepted
  std::optional<std::string> text;  // prompt: what the user entered; null for the page when none
};

struct PermissionRequest {
  std::string origin;  // of the page shown in the view: "https://host[:port]"
  std::vector<store::SitePermission> kinds;
};

struct PageNotification {
  std::string title;
  std::string body;
};

struct DownloadOutcome {
  std::string name;  // the name the file got, or the name it would have had
  std::filesystem::path folder;
  std::optional<store::DownloadFailure> failure;
};

// Called on the main thread. An answer may come later, once; an answer function dropped without
// being called gives the cautious answer (dismissed, refused).
class PageEvents {
 public:
  virtual void script_dialog(ScriptDialog dialog,
                             std::function<void(ScriptDialogAnswer)> answer) = 0;
  // Shows the engine's print dialog for the page, over its window but modal for nothing, and
  // returns at once; `closed` runs once the dialog has gone (printed, dismissed, or its window
  // closed).
  using PrintDialog = std::function<void(std::function<void()> closed)>;
  // `by_user`: the user's own request (Ctrl+P) rather than the page's print().
  virtual void print_requested(bool by_user, PrintDialog open_print_dialog) = 0;
  // The page's print() for an engine whose print dialog still runs until it is dismissed: it
  // counts as closed once `run_print_dialog` returns.
  void print_requested(std::function<void()> run_print_dialog) {
    print_requested(false, [run = std::move(run_print_dialog)](std::function<void()> closed) {
      run();
      closed();
    });
  }
  // Remote pages only; connection windows are refused without asking.
  virtual void permission_requested(PermissionRequest request,
                                    std::function<void(bool allowed)> answer) = 0;
  virtual void notification(PageNotification notification, std::function<void()> clicked) = 0;
  virtual void download_ended(DownloadOutcome outcome) = 0;
  virtual ~PageEvents() = default;
};

// What the engine tells its web processes at start about notifications, so that a page reads
// the remembered answer (Notification.permission) before it asks.
struct NotificationOrigins {
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
};

}  // namespace kivo::shell::engine
