#include "shell/wx/page_recovery.h"

#include <wx/app.h>
#include <wx/window.h>

#include <random>

#include "shell/rules/certificate_question.h"
#include "shell/rules/error_page.h"
#include "shell/rules/navigation_script.h"
#include "shell/wx/frame.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::wx {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a page has to start navigating after the program asked it to, and how long a native
// load has before the page's process is taken for stuck.
constexpr auto navigation_grace = 1500ms;
constexpr auto stuck_grace = 3000ms;

template <typename Duration>
int milliseconds(Duration duration) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

// A link that only the error page shown now knows, so that no other page can follow it.
std::string error_page_link_for(std::string_view what) {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) token += std::to_string(random());
  return std::string(engine::error_page_scheme) + ":" + std::string(what) + "/" + token;
}

}  // namespace

PageRecovery::PageRecovery(ShellApp& app, ShellFrame& window, engine::View& view)
    : app_(app), window_(window), view_(view) {
  retry_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { retry_now(); });
  probe_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { probe(); });
  deadline_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { deadline_passed(); });
  heartbeat_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { heartbeat(); });
  watch_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { check_watch(); });
}

PageRecovery::~PageRecovery() {
  *alive_ = false;
  retry_timer_.Stop();
  probe_timer_.Stop();
  deadline_timer_.Stop();
  heartbeat_timer_.Stop();
  watch_timer_.Stop();
  close_prompt();
  if (certificate_question_) certificate_question_->Destroy();
}

void PageRecovery::load_progressed(engine::LoadStage stage) {
  switch (stage) {
    case engine::LoadStage::started:
      // Somebody else's load (a link, the program, Back) takes over from our attempts.
      if (!std::exchange(attempt_pending_, false)) {
        retry_timer_.Stop();
        probe_timer_.Stop();
      }
      loading_url_ = view_.url();
      deadline_timer_.StartOnce(milliseconds(rules::response_deadline));
      return;
    case engine::LoadStage::responded:
      if (deadline_timer_.IsRunning()) {
        deadline_timer_.StartOnce(milliseconds(rules::commit_deadline));
      }
      return;
    case engine::LoadStage::committed:
      deadline_timer_.Stop();
      return;
  }
}

void PageRecovery::deadline_passed() {
  if (loading_url_.empty()) return;
  // Our error page takes the place of the load that waits, which it ends.
  show(Failed{.url = loading_url_, .kind = rules::LoadErrorKind::timed_out}, {}, {});
}

void PageRecovery::load_failed(const engine::LoadFailure& failure) {
  deadline_timer_.Stop();
  const auto kind = rules::classify_load_error(failure.error);
  if (!kind) return;
  // Every new attempt starts where the load was asked to go, not at the last hop of its
  // redirects (a loop's next address, a sign-in page's one-time parameter).
  const std::string& start = failure.started_url.empty() ? failure.url : failure.started_url;
  show(Failed{.url = start, .kind = *kind, .certificate = failure.certificate}, failure.url,
       failure.error.message);
}

void PageRecovery::show(Failed failed, const std::string& failed_at, const std::string& detail) {
  retry_timer_.Stop();
  probe_timer_.Stop();
  deadline_timer_.Stop();
  watch_.reset();
  watch_timer_.Stop();
  attempt_pending_ = false;
  const auto delay = schedule_.failed(failed.kind);
  retry_link_ = error_page_link_for("reintentar");
  certificate_link_ = failed.certificate ? error_page_link_for("certificado") : std::string();
  rules::ErrorPageContent content{.kind = failed.kind,
                                  .address = failed.url,
                                  .failed_at = failed_at,
                                  .detail = detail,
                                  .certificate = std::nullopt,
                                  .trusted_sha256 = {},
                                  .continue_link = certificate_link_,
                                  .retry_link = retry_link_,
                                  .retrying = delay.has_value()};
  if (failed.certificate) {
    content.certificate = failed.certificate->facts;
    content.trusted_sha256 = failed.certificate->trusted_sha256;
  }
  failed_ = std::move(failed);
  // The error page stands for the address that failed: a reload of it is a new attempt there,
  // and it takes that address's place in the history rather than adding to it.
  view_.show_error_page(rules::error_page_html(content, app_.error_page_fonts()), failed_->url);
  if (delay) retry_timer_.StartOnce(milliseconds(*delay));
  if (schedule_.probing()) probe_timer_.Start(milliseconds(rules::probe_interval));
}

void PageRecovery::loaded() {
  failed_.reset();
  retry_timer_.Stop();
  probe_timer_.Stop();
  deadline_timer_.Stop();
  schedule_.loaded();
  stuck_.page_loaded();
}

void PageRecovery::retry_now() {
  if (!failed_) return;
  retry_timer_.Stop();
  probe_timer_.Stop();
  attempt_pending_ = true;
  view_.reload();
}

void PageRecovery::probe() {
  if (!failed_ || probe_pending_) return;
  probe_pending_ = true;
  app_.engine().probe(failed_->url, [this, alive = std::weak_ptr(alive_)](bool reachable) {
    if (alive.expired()) return;
    probe_pending_ = false;
    if (failed_ && schedule_.probe_answered(reachable)) retry_now();
  });
}

void PageRecovery::network_changed() {
  if (failed_ && rules::worth_retrying(failed_->kind)) retry_now();
}

void PageRecovery::error_page_link(const std::string& url) {
  if (!failed_) return;
  if (url == retry_link_) {
    retry_now();
  } else if (failed_->certificate && !certificate_link_.empty() && url == certificate_link_) {
    // Asked once the engine's signal has returned, which may have been the last thing the window
    // did: the call goes with the window.
    window_.CallAfter([this, alive = std::weak_ptr(alive_)] {
      if (!alive.expired()) ask_about_certificate();
    });
  }
}

void PageRecovery::ask_about_certificate() {
  if (!failed_ || !failed_->certificate || window_.IsBeingDeleted()) return;
  if (certificate_question_) {
    certificate_question_->Raise();
    return;
  }
  const engine::Certificate certificate = *failed_->certificate;
  const std::string url = failed_->url;
  certificate_question_ = new CertificateQuestionDialog(
      &window_, window_.view_window(),
      rules::certificate_question(certificate.host, certificate.facts, certificate.trusted_sha256),
      [this, alive = std::weak_ptr(alive_), certificate, url](bool trust) {
        // The window may have gone, or moved on, while the question was open.
        if (alive.expired() || window_.IsBeingDeleted() || !trust) return;
        if (!failed_ || failed_->url != url) return;
        app_.trust_certificate(certificate, window_);
        retry_now();
      });
}

void PageRecovery::page_process_ended() {
  stuck_.page_gone();
  heartbeat_timer_.Stop();
  close_prompt();
  std::string url = failed_ ? failed_->url : view_.url();
  show(Failed{.url = std::move(url), .kind = rules::LoadErrorKind::page_crashed}, {}, {});
}

void PageRecovery::responsiveness_changed(bool responsive) {
  stuck_.engine_reports(responsive);
  if (responsive) {
    heartbeat_timer_.Stop();
    close_prompt();
    return;
  }
  if (!stuck_.watching()) return;
  heartbeat_due_ = Clock::now();
  heartbeat();
}

void PageRecovery::heartbeat() {
  const auto now = Clock::now();
  const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(now - heartbeat_due_);
  heartbeat_due_ = now + rules::heartbeat_interval;
  const auto beat = stuck_.tick(late < 0ms ? 0ms : late);
  if (!stuck_.watching()) {
    heartbeat_timer_.Stop();
    return;
  }
  if (!heartbeat_timer_.IsRunning())
    heartbeat_timer_.Start(milliseconds(rules::heartbeat_interval));
  if (beat.send_heartbeat) {
    view_.run_script("0", [this, alive = std::weak_ptr(alive_)](bool) {
      if (!alive.expired() && stuck_.heartbeat_answered()) close_prompt();
    });
  }
  if (!beat.ask || prompt_showing()) return;
  auto* prompt = new UnresponsivePrompt(&window_, [this] {
    if (view_.responsive()) return;  // it came back while the question was open
    const std::string url = failed_ ? failed_->url : view_.url();
    stuck_.page_gone();
    heartbeat_timer_.Stop();
    view_.end_page_process();
    if (!url.empty()) view_.load(url);
  });
  prompt_ = prompt;
  prompt->Show();
}

bool PageRecovery::prompt_showing() const {
  // A prompt that has closed itself stays until the next idle time: it is no longer a question.
  return prompt_ && !wxTheApp->IsScheduledForDestruction(prompt_.get());
}

void PageRecovery::close_prompt() {
  if (auto* prompt = prompt_.get()) {
    prompt_ = nullptr;
    prompt->Destroy();
  }
}

void PageRecovery::run_program_script(const std::string& script) {
  const auto intent = rules::navigation_intent(script);
  if (!intent) {
    view_.run_script(script, {});
    return;
  }
  // Our error page stands in for the failed address: a reload goes there.
  if (intent->kind == rules::NavigationIntent::Kind::reload && failed_) {
    retry_now();
    return;
  }
  Watch watch{.loads_before = view_.loads_started(),
              .leave_questions_before = window_.page_wait().leave_questions};
  if (intent->kind == rules::NavigationIntent::Kind::replace) watch.url = intent->url;
  watch_ = watch;
  view_.run_script(
      script, [this, alive = std::weak_ptr(alive_), loads_before = watch.loads_before](bool ran) {
        // The page refused to run it (its policy, a process gone): no point in waiting.
        if (!alive.expired() && !ran && watch_ && watch_->loads_before == loads_before &&
            !watch_->forced) {
          go_natively(false);
        }
      });
  watch_timer_.StartOnce(milliseconds(navigation_grace));
}

void PageRecovery::check_watch() {
  if (!watch_) return;
  if (view_.loads_started() != watch_->loads_before) {
    watch_.reset();
    return;
  }
  // A page that asks the user (before it goes, or in a dialog of its own) is not stuck: its
  // answer decides, and one to stay on the page is final.
  const PageWait wait = window_.page_wait();
  if (wait.waiting) {
    watch_timer_.StartOnce(milliseconds(navigation_grace));
    return;
  }
  if (wait.leave_questions != watch_->leave_questions_before) {
    watch_.reset();
    return;
  }
  // Still nothing: load natively; a page whose process does not answer is ended first.
  go_natively(watch_->forced || !view_.responsive());
}

void PageRecovery::go_natively(bool end_process_first) {
  if (!watch_) return;
  // Where the script meant to go: its address, or for a reload the address the window shows
  // (the failed one while our error page stands in for it).
  std::optional<std::string> target = watch_->url;
  if (!target && failed_) target = failed_->url;
  if (!target && end_process_first) target = view_.url();
  if (end_process_first) view_.end_page_process();
  if (target) {
    view_.load(*target);
  } else {
    view_.reload();
  }
  if (end_process_first) {
    watch_.reset();
    watch_timer_.Stop();
    return;
  }
  // A load sent to a stuck process waits as long as the process; look once more.
  watch_->forced = true;
  watch_timer_.StartOnce(milliseconds(stuck_grace));
}

}  // namespace kivo::shell::wx
