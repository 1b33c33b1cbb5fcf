// Keeps a window that shows remote pages usable when its page fails: our own error page instead
// of the engine's, automatic retries while it is shown, certificates that the user may choose to
// trust, a page whose process crashed or stopped answering, and the program's navigation
// scripts reaching their goal when the page cannot run them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "shell/engine/engine.h"
#include "shell/rules/load_error.h"

#include <wx/weakref.h>

class wxWindow;

namespace kivo::shell::wx {

class ShellApp;
class ShellFrame;

class PageRecovery {
 public:
  PageRecovery(ShellApp& app, ShellFrame& window, engine::View& view);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

  void load_failed(const engine::LoadFailure& failure);
  void loaded();
  void error_page_link(const std::string& url);
  void page_process_ended();
  void responsiveness_changed(bool responsive);
  void network_changed();
  // Runs a script of the program's. The location replace and the reload with which the program
  // moves a page are made good natively when the page does not start to navigate.
  void run_program_script(const std::string& script);

  bool showing_error() const { return failed_.has_value(); }

 private:
  struct Failed {
    std::string url;
    rules::LoadErrorKind kind = rules::LoadErrorKind::other;
    std::optional<engine::Certificate> certificate;
    std::string continue_link;
    int attempts = 0;
  };
  struct Watch {
    std::optional<std::string> url;  // nothing: a reload
    std::uint64_t loads_before = 0;
    bool forced = false;  // the native load was sent, the page's process may still be stuck
    std::uint64_t leave_questions_before = 0;
  };

  void show(Failed failed, const std::string& detail);
  void retry_now();
  void ask_about_certificate();
  void check_watch();
  void go_natively(bool end_process_first);

  ShellApp& app_;
  ShellFrame& window_;
  engine::View& view_;
  std::optional<Failed> failed_;
  wxTimer retry_timer_;
  std::optional<Watch> watch_;
  wxTimer watch_timer_;
  wxWeakRef<wxDialog> unresponsive_prompt_;
};

}  // namespace kivo::shell::wx
