#include "shell/wx/page_recovery.h"

#include <wx/msgdlg.h>
#include <wx/window.h>

#include <random>

#include "shell/bridge/page_origin.h"
#include "shell/rules/error_page.h"
#include "shell/rules/navigation_script.h"
#include "shell/wx/frame.h"
#include "shell/wx/shell_app.h"
#include "shell/wx/unresponsive_prompt.h"

namespace kivo::shell::wx {

namespace {

using namespace std::chrono_literals;

// How long a page has to start navigating after the program asked it to, and how long a native
// load has before the page's process is taken for stuck.
constexpr auto navigation_grace = 1500ms;
constexpr auto stuck_grace = 3000ms;

int milliseconds(std::chrono::milliseconds duration) { return static_cast<int>(duration.count()); }

// A link that only our error page knows, so that another page cannot bring up the question.
std::string certificate_link() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) token += std::to_string(random());
  return std::string(engine::error_page_scheme) + ":certificado/" + token;
}

wxString text(std::string_view utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

}  // namespace

PageRecovery::PageRecovery(ShellApp& app, ShellFrame& window, engine::View& view)
    : app_(app), window_(window), view_(view) {
  retry_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { retry_now(); });
  watch_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { check_watch(); });
}

PageRecovery::~PageRecovery() {
  retry_timer_.Stop();
  watch_timer_.Stop();
  if (unresponsive_prompt_) unresponsive_prompt_->Destroy();
}

void PageRecovery::load_failed(const engine::LoadFailure& failure) {
  const auto kind = rules::classify_load_error(failure.error);
  if (!kind) return;
  Failed failed{.url = failure.url, .kind = *kind, .certificate = failure.certificate};
  if (failed_ && failed_->url == failure.url) failed.attempts = failed_->attempts;
  if (failed.certificate) failed.continue_link = certificate_link();
  show(std::move(failed), failure.error.message);
}

void PageRecovery::show(Failed failed, const std::string& detail) {
  retry_timer_.Stop();
  watch_.reset();
  watch_timer_.Stop();
  rules::ErrorPageContent content{.kind = failed.kind,
                                  .address = failed.url,
                                  .detail = detail,
                                  .certificate = std::nullopt,
                                  .continue_link = failed.continue_link,
                                  .retrying = rules::worth_retrying(failed.kind)};
  if (failed.certificate) content.certificate = failed.certificate->facts;
  failed_ = std::move(failed);
  view_.show_error_page(rules::error_page_html(content, app_.error_page_fonts()), failed_->url);
  if (content.retrying) {
    retry_timer_.StartOnce(milliseconds(rules::retry_delay(failed_->attempts)));
  }
}

void PageRecovery::loaded() {
  failed_.reset();
  retry_timer_.Stop();
}

void PageRecovery::retry_now() {
  if (!failed_) return;
  retry_timer_.Stop();
  ++failed_->attempts;
  view_.load(failed_->url);
}

void PageRecovery::network_changed() {
  if (failed_ && rules::worth_retrying(failed_->kind)) retry_now();
}

void PageRecovery::error_page_link(const std::string& url) {
  if (failed_ && failed_->certificate && !failed_->continue_link.empty() &&
      url == failed_->continue_link) {
    ask_about_certificate();
  }
}

void PageRecovery::ask_about_certificate() {
  const engine::Certificate certificate = *failed_->certificate;
  const std::string url = failed_->url;
  const auto& facts = certificate.facts;
  const std::string message =
      "«" + certificate.host +
      "» presenta un certificado en el que este equipo no confía.\n\n"
      "Emitido para: " +
      facts.subject + "\nEmitido por: " + facts.issuer + "\nVálido desde: " + facts.valid_from +
      "\nVálido hasta: " + facts.valid_until + "\nHuella SHA-256: " + facts.sha256 +
      "\n\nSi continúas, KIVO confiará en este certificado para «" + certificate.host +
      "» también en los próximos inicios. Hazlo solo si sabes que es el de tu instalación: si no "
      "lo es, alguien podría leer o cambiar lo que envías. Si el servidor cambia de certificado, "
      "KIVO volverá a preguntarte.";
  wxMessageDialog dialog(&window_, text(message), text("Certificado no fiable"),
                         wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
  dialog.SetYesNoLabels(text("Confiar y continuar"), text("Cancelar"));
  if (dialog.ShowModal() != wxID_YES) return;
  // The page may have moved on while the question was open.
  if (!failed_ || failed_->url != url) return;
  app_.trust_certificate(certificate, window_);
  failed_.reset();
  view_.load(url);
}

void PageRecovery::page_process_ended() {
  std::string url = failed_ ? failed_->url : view_.url();
  show(Failed{.url = std::move(url), .kind = rules::LoadErrorKind::page_crashed}, {});
}

void PageRecovery::responsiveness_changed(bool responsive) {
  if (responsive) {
    if (unresponsive_prompt_) unresponsive_prompt_->Destroy();
    return;
  }
  if (unresponsive_prompt_) return;
  auto* prompt = new UnresponsivePrompt(&window_, [this] {
    if (view_.responsive()) return;  // it came back while the question was open
    const std::string url = failed_ ? failed_->url : view_.url();
    view_.end_page_process();
    if (!url.empty()) view_.load(url);
  });
  unresponsive_prompt_ = prompt;
  prompt->Show();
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
  view_.run_script(script, [this, loads_before = watch.loads_before](bool ran) {
    // The page refused to run it (its policy, a process gone): no point in waiting.
    if (!ran && watch_ && watch_->loads_before == loads_before && !watch_->forced) {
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
