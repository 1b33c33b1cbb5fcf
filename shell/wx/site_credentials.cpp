/*
 * Answers servers and proxies that ask for a sign-in or a client certificate, one question at a
 * time. Each request becomes a Question in a queue; next() takes the front one and looks for a
 * remembered answer, and the user is asked only when there is none that will do. The answer goes
 * to each waiter of the question, and done() moves on. The front question must stay in place until
 * it is answered, since the later steps read it again. Callbacks hold a weak reference to alive_
 * and do nothing once this object is gone.
 */
#include "shell/wx/site_credentials.h"

#include <charconv>
#include <utility>

#include "shell/engine/client_certificates.h"
#include "shell/rules/load_error.h"
#include "shell/rules/web_origin.h"
#include "shell/store/client_certificates.h"
#include "shell/wx/credential_dialogs.h"
#include "shell/wx/frame.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::wx {

namespace {

// The run's certificates, the refusals and the stored choices are all looked up by this one
// spelling.
std::string site_of(const std::string& host, int port) {
  return store::certificate_site(host, port);
}

// Kind and realm are part of the key, so a proxy and a site, or two realms of one host, keep
// separate passwords.
system::SecretKey http_key(const engine::CredentialsRequest& request) {
  return {.kind = request.proxy ? system::SecretKey::Kind::proxy : system::SecretKey::Kind::http,
          .host = request.host,
          .port = request.port,
          .realm = request.realm};
}

// No realm here: a certificate's password is kept per host and port.
system::SecretKey certificate_key(const engine::CertificateRequest& request) {
  return {.kind = system::SecretKey::Kind::certificate, .host = request.host, .port = request.port};
}

}  // namespace

// Without a data folder certificate choices last for this run only.
SiteCredentials::SiteCredentials(ShellApp& app, const std::string& identifier,
                                 std::optional<std::filesystem::path> data_dir)
    : app_(app), data_dir_(std::move(data_dir)), secrets_(system::SecretStore::open(identifier)) {}

SiteCredentials::~SiteCredentials() = default;

// The window may have closed while its question waited, and another may have taken its label; the
// serial tells them apart. Null means there is nobody to ask.
ShellFrame* SiteCredentials::frame_of(const Question& question) const {
  ShellFrame* frame = app_.find_frame(question.label);
  return frame != nullptr && frame->serial() == question.serial ? frame : nullptr;
}

void SiteCredentials::credentials_requested(
    ShellFrame& frame, engine::CredentialsRequest request,
    std::function<void(std::optional<engine::Credentials>)> answer) {
  const auto key = http_key(request);
  // Built before the request is moved into the question. Requests share one answer only when kind,
  // site and realm all match.
  std::string question_key = std::string(request.proxy ? "proxy " : "http ") +
                             site_of(request.host, request.port) + " " + request.realm;
  Question question{.key = std::move(question_key),
                    .label = std::string(frame.label()),
                    .serial = frame.serial(),
                    .credentials = std::move(request)};
  question.credential_waiters.push_back(std::move(answer));
  enqueue(std::move(question));
}

void SiteCredentials::certificate_requested(
    ShellFrame& frame, engine::CertificateRequest request,
    std::function<void(std::optional<engine::ClientCertificate>)> answer) {
  // The leading word keeps this key apart from a sign-in's for the same site.
  std::string question_key = "certificate " + site_of(request.host, request.port);
  Question question{.key = std::move(question_key),
                    .label = std::string(frame.label()),
                    .serial = frame.serial(),
                    .certificate = std::move(request)};
  question.certificate_waiters.push_back(std::move(answer));
  enqueue(std::move(question));
}

// Notes that a site turned down the certificate it was given, so that find_certificate asks for
// another and does not send the same one again.
void SiteCredentials::load_failed(const engine::LoadFailure& failure) {
  if (rules::classify_load_error(failure.error) != rules::LoadErrorKind::client_certificate) return;
  const auto origin = rules::origin_of(failure.url);
  if (!origin || origin->scheme != "https") return;
  // An address without a port means 443, so it gives the same site as a request that names 443.
  // Digits that do not fit an int end the matter here.
  int port = 443;
  const auto& digits = origin->port;
  if (!digits.empty() &&
      std::from_chars(digits.data(), digits.data() + digits.size(), port).ec != std::errc()) {
    return;
  }
  const auto site = site_of(origin->host, port);
  // A site that was given no certificate in this run has refused none, so it is not marked.
  if (certificates_this_run_.contains(site)) refused_.insert(site);
}

// Three first requests with one key make one question with three waiters, and the user sees at
// most one dialog. A request with failures above 0 joins none and goes to the back of the queue.
void SiteCredentials::enqueue(Question question) {
  // The same site asking again while it is asked (a page's many requests) shares the answer;
  // one that comes after a refusal is a question of its own.
  for (auto& waiting : questions_) {
    const bool failed_again = (question.credentials && question.credentials->failures > 0) ||
                              (question.certificate && question.certificate->failures > 0);
    if (waiting.key != question.key || failed_again) continue;
    for (auto& waiter : question.credential_waiters) {
      waiting.credential_waiters.push_back(std::move(waiter));
    }
    for (auto& waiter : question.certificate_waiters) {
      waiting.certificate_waiters.push_back(std::move(waiter));
    }
    return;
  }
  questions_.push_back(std::move(question));
  // When a question is already being asked, done() will come to this one.
  if (!asking_) next();
}

void SiteCredentials::next() {
  if (asking_ || questions_.empty()) return;
  // Stays true through the store's lookup and the dialog until done(), which is what keeps a
  // second question from starting.
  asking_ = true;
  const Question& question = questions_.front();
  if (question.credentials) {
    secrets_->find(http_key(*question.credentials),
                   [this, alive = std::weak_ptr<bool>(alive_)](auto stored) {
                     if (!alive.expired()) ask_credentials(std::move(stored));
                   });
  } else {
    find_certificate();
  }
}

// Must run once for each question: it drops the front one and starts the next.
void SiteCredentials::done() {
  questions_.pop_front();
  asking_ = false;
  next();
}

// Nothing as the answer tells the waiters that there are no credentials. They are called before
// done() drops the question that holds them.
void SiteCredentials::answer_credentials(const std::optional<engine::Credentials>& credentials) {
  for (auto& waiter : questions_.front().credential_waiters) waiter(credentials);
  done();
}

void SiteCredentials::answer_certificate(
    const std::optional<engine::ClientCertificate>& certificate) {
  for (auto& waiter : questions_.front().certificate_waiters) waiter(certificate);
  done();
}

// With a stored secret and 0 failures the secret is sent and no dialog appears. If the server
// turns it down, the next request has failures above 0, and the dialog opens with the stored user
// name filled in.
void SiteCredentials::ask_credentials(
    std::expected<std::optional<system::Secret>, std::string> stored) {
  // A copy, since the dialog's callback needs it later.
  const auto request = *questions_.front().credentials;
  // A store that failed counts as nothing remembered; its error goes to the dialog as the reason
  // why it cannot remember.
  const bool remembered = stored && stored->has_value();
  // A remembered answer that the server has not turned down yet goes without a question.
  if (remembered && request.failures == 0) {
    answer_credentials(engine::Credentials{(*stored)->user, (*stored)->password});
    return;
  }
  ShellFrame* frame = frame_of(questions_.front());
  if (frame == nullptr) {
    answer_credentials(std::nullopt);
    return;
  }
  const std::string key = questions_.front().key;
  SignInQuestion question{
      .site = site_of(request.host, request.port),
      .realm = request.realm,
      .proxy = request.proxy,
      .failed = request.failures > 0,
      .user = remembered ? (*stored)->user : std::string(),
      .remember = remembered,
      .cannot_remember = stored ? std::nullopt : std::optional<std::string>(stored.error())};
  // After a failed try the dialog starts from what the user last typed, not from the store. Only
  // the user name and the remember choice are kept for this, not the password.
  if (const auto last = last_answers_.find(key); last != last_answers_.end() && question.failed) {
    question.user = last->second.user;
    question.remember = last->second.remember;
  }
  ask_sign_in(frame, question,
              [this, alive = std::weak_ptr<bool>(alive_), request, key, remembered,
               can_remember = stored.has_value()](std::optional<SignInAnswer> answer) {
                if (alive.expired()) return;
                if (answer) last_answers_[key] = {answer->credentials.user, answer->remember};
                // A cancelled dialog leaves the store as it was. An answer not to be remembered
                // removes the stored secret, if there was one.
                if (answer && can_remember) {
                  const auto secret = http_key(request);
                  // What happens in the store is not the page's to wait for.
                  if (answer->remember) {
                    secrets_->save(
                        secret, {answer->credentials.user, answer->credentials.password},
                        app_.package_info().name + ": " + site_of(request.host, request.port),
                        [](auto) {});
                  } else if (remembered) {
                    secrets_->forget(secret, [](auto) {});
                  }
                }
                answer_credentials(answer ? std::optional(answer->credentials) : std::nullopt);
              });
}

// Tries the sources in order: the certificate chosen in this run, then the one remembered on disk,
// then the user. A refusal skips both and asks at once.
void SiteCredentials::find_certificate() {
  const auto request = *questions_.front().certificate;
  const auto site = site_of(request.host, request.port);
  // When the request reports no failure of its own, erase both tests and clears the mark left by
  // load_failed, so that one mark brings one question.
  if (request.failures > 0 || refused_.erase(site) > 0) {
    const auto last = certificates_this_run_.find(site);
    ask_certificate(
        last != certificates_this_run_.end() ? last->second : engine::ClientCertificate{}, false,
        "«" + site + "» no aceptó el certificado. Elige otro.", std::nullopt);
    return;
  }
  if (const auto chosen = certificates_this_run_.find(site);
      chosen != certificates_this_run_.end()) {
    // Checked again at each use, as its files may have changed since. One that no longer works
    // falls through to the remembered choice.
    if (engine::check_client_certificate(chosen->second)) {
      answer_certificate(chosen->second);
      return;
    }
  }
  const auto remembered = data_dir_
                              ? store::chosen_for(store::read_client_certificates(*data_dir_), site)
                              : std::nullopt;
  if (!remembered) {
    ask_certificate({}, false, std::nullopt, std::nullopt);
    return;
  }
  // A PKCS#12 file's password, when it has one, is in the secret store.
  secrets_->find(certificate_key(request), [this, alive = std::weak_ptr<bool>(alive_), site,
                                            remembered](auto stored) {
    if (alive.expired()) return;
    // The password is empty both when none is stored and when the store failed; the check below
    // decides whether the certificate opens without it.
    engine::ClientCertificate chosen{.certificate = remembered->certificate,
                                     .key = remembered->key,
                                     .password = stored && *stored ? (*stored)->password : ""};
    const auto usable = engine::check_client_certificate(chosen);
    if (usable) {
      // Kept for the run, so the next request for this site needs neither the file nor the secret
      // store.
      certificates_this_run_[site] = chosen;
      answer_certificate(std::move(chosen));
      return;
    }
    ask_certificate(
        std::move(chosen), true,
        "El certificado recordado para «" + site + "» ya no se puede usar: " + usable.error(),
        stored ? std::nullopt : std::optional<std::string>(stored.error()));
  });
}

void SiteCredentials::ask_certificate(engine::ClientCertificate chosen, bool remembered,
                                      std::optional<std::string> problem,
                                      std::optional<std::string> cannot_remember) {
  ShellFrame* frame = frame_of(questions_.front());
  if (frame == nullptr) {
    answer_certificate(std::nullopt);
    return;
  }
  const auto request = *questions_.front().certificate;
  // The dialog does not get the old password, so the user has to type it again.
  chosen.password.clear();
  CertificateQuestion question{.site = site_of(request.host, request.port),
                               .problem = std::move(problem),
                               .chosen = std::move(chosen),
                               .remember = remembered,
                               .cannot_remember = std::move(cannot_remember)};
  // Qualified because the member function of the same name would hide the free one.
  wx::ask_certificate(
      frame, question,
      [](const engine::ClientCertificate& certificate) -> std::optional<std::string> {
        auto usable = engine::check_client_certificate(certificate);
        if (usable) return std::nullopt;
        return usable.error();
      },
      [this, alive = std::weak_ptr<bool>(alive_)](std::optional<CertificateAnswer> answer) {
        if (alive.expired()) return;
        // Before the answer: remember_certificate reads the front question, which
        // answer_certificate removes.
        if (answer) remember_certificate(answer->certificate, answer->remember);
        answer_certificate(answer ? std::optional(answer->certificate) : std::nullopt);
      });
}

void SiteCredentials::remember_certificate(const engine::ClientCertificate& certificate,
                                           bool remember) {
  const auto request = *questions_.front().certificate;
  const auto site = site_of(request.host, request.port);
  // Kept for this run whether or not the user wants it remembered.
  certificates_this_run_[site] = certificate;
  if (data_dir_) {
    // Read afresh and changed for this site only, so the choices for other sites are kept. Without
    // `remember` the site's earlier choice is taken out.
    auto chosen = store::read_client_certificates(*data_dir_);
    chosen = remember ? store::with_chosen(std::move(chosen),
                                           {site, certificate.certificate, certificate.key})
                      : store::without_site(std::move(chosen), site);
    // Should the file not be written, the choice lasts this run only.
    (void)store::write_client_certificates(*data_dir_, chosen);
  }
  const auto key = certificate_key(request);
  // Without a password to keep, any earlier one is forgotten, so it is not tried later with a
  // different certificate.
  if (remember && !certificate.password.empty()) {
    secrets_->save(key, {.password = certificate.password},
                   app_.package_info().name + ": certificado para " + site, [](auto) {});
  } else {
    secrets_->forget(key, [](auto) {});
  }
}

}  // namespace kivo::shell::wx
