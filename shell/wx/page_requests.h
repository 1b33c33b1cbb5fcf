// One window's answers to its page: the page's dialogs and print requests through the
// application's dialog guard, permission questions (asked once per site and kind, then
// remembered), the page's notifications and the end of its downloads as desktop notifications,
// or in the window's notice bar when no notification service is there.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>

#include "shell/engine/page_events.h"
#include "shell/rules/dialog_guard.h"

namespace kivo::shell::wx {

class ShellApp;
class ShellFrame;
class PageServices;

class PageRequests final : public engine::PageEvents {
 public:
  PageRequests(ShellApp& app, ShellFrame& frame);
  ~PageRequests() override;
  PageRequests(const PageRequests&) = delete;
  PageRequests& operator=(const PageRequests&) = delete;

  // A new document was committed in the frame's view.
  void page_loaded();
  // The program shows a message of its own through the page (an alert of its script): the next
  // alert with that message is the program's, not the page's.
  void expect_program_alert(std::string message);
  // A dialog that stops the page's script (alert, confirm, prompt, the program's message) shows.
  bool dialog_open() const { return dialogs_open_ > 0; }

  void script_dialog(engine::ScriptDialog dialog,
                     std::function<void(engine::ScriptDialogAnswer)> answer) override;
  void print_requested(bool by_user, PrintDialog open_print_dialog) override;
  void permission_requested(engine::PermissionRequest request,
                            std::function<void(bool allowed)> answer) override;
  void notification(engine::PageNotification notification, std::function<void()> clicked) override;
  void download_ended(engine::DownloadOutcome outcome) override;

 private:
  struct Asked {
    engine::PermissionRequest request;
    std::function<void(bool)> answer;
  };

  // Runs `job` from the loop, after the engine's call has returned, while the frame still is
  // the program's window.
  void later(std::function<void()> job);
  // The program's own message, shown as ours.
  void show_program_alert(engine::ScriptDialog dialog,
                          std::function<void(engine::ScriptDialogAnswer)> answer);
  void ask_permissions();
  // Answers at once what needs no question; false when the user must be asked.
  bool answered_without_asking(Asked& asked) const;
  // Shows a desktop notification, or the notice in the frame when no service takes it.
  void notify(std::string title, std::string body, std::string action_label,
              std::function<void()> action);

  ShellApp& app_;
  ShellFrame& frame_;
  std::string label_;
  std::uint64_t serial_;
  std::deque<std::string> program_alerts_;
  int dialogs_open_ = 0;
  std::deque<Asked> permission_queue_;
  bool asking_permission_ = false;
  // Questions closed without an answer on this page: not asked again until it is loaded again.
  std::set<std::pair<std::string, store::SitePermission>> dismissed_;
};

}  // namespace kivo::shell::wx
