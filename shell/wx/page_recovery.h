// Keeps a window that shows remote pages usable when its page fails: our own error page instead
// of the engine's, a deadline for a server that never answers, automatic retries with back-off
// and a cheap probe between them, certificates that the user may choose to trust, a page whose
// process crashed or stopped answering, and the program's navigation scripts reaching their goal
// when the page cannot run them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <wx/timer.h>
#include <wx/weakref.h>

#include "shell/engine/engine.h"
#include "shell/rules/load_error.h"
#include "shell/rules/retry_schedule.h"
#include "shell/rules/stuck_page.h"
#include "shell/wx/certificate_question.h"
#include "shell/wx/unresponsive_prompt.h"

namespace kivo::shell::wx {

class ShellApp;
class ShellFrame;

class PageRecovery {
 public:
  PageRecovery(ShellApp& app, ShellFrame& window, engine::View& view);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

  void load_progressed(engine::LoadStage stage);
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
    std::string url;  // where every new attempt starts: the address the load was asked for
    rules::LoadErrorKind kind = rules::LoadErrorKind::other;
    std::optional<engine::Certificate> certificate;
  };
  struct Watch {
    std::optional<std::string> url;  // nothing: a reload
    std::uint64_t loads_before = 0;
    bool forced = false;  // the native load was sent, the page's process may still be stuck
    std::uint64_t leave_questions_before = 0;
  };

  void show(Failed failed, const std::string& failed_at, const std::string& detail);
  void retry_now();
  void probe();
  void deadline_passed();
  void ask_about_certificate();
  void heartbeat();
  void close_prompt();
  bool prompt_showing() const;
  void check_watch();
  void go_natively(bool end_process_first);

  ShellApp& app_;
  ShellFrame& window_;
  engine::View& view_;
  std::optional<Failed> failed_;
  // The links of the error page shown now, unguessable to other pages.
  std::string retry_link_;
  std::string certificate_link_;
  rules::RetrySchedule schedule_;
  // The next load to start is our own new attempt (not the user's or the program's).
  bool attempt_pending_ = false;
  bool probe_pending_ = false;
  // The address of the load under way, for a deadline that passes.
  std::string loading_url_;
  wxTimer retry_timer_;
  wxTimer probe_timer_;
  wxTimer deadline_timer_;
  rules::StuckPageWatch stuck_;
  wxTimer heartbeat_timer_;
  std::chrono::steady_clock::time_point heartbeat_due_;
  std::optional<Watch> watch_;
  wxTimer watch_timer_;
  wxWeakRef<UnresponsivePrompt> prompt_;
  wxWeakRef<CertificateQuestionDialog> certificate_question_;
  // Callbacks that come after this object (engine probes, page scripts, deferred calls) check it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kivo::shell::wx
