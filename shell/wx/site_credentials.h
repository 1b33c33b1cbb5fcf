// The answers to what servers ask before they answer: HTTP passwords and client certificates.
// Remembered answers are given without a question (passwords in the desktop's secret store,
// certificates by the paths of their files); otherwise, or when a remembered answer no longer
// works, the user is asked, one question at a time, and requests for the same site while it is
// asked share its answer.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/engine/engine.h"
#include "shell/engine/page_events.h"
#include "shell/system/secret_store.h"

namespace kivo::shell::wx {

class ShellApp;
class ShellFrame;

class SiteCredentials {
 public:
  // `data_dir`: where the chosen certificates are remembered; without it, for this run only.
  SiteCredentials(ShellApp& app, const std::string& identifier,
                  std::optional<std::filesystem::path> data_dir);
  ~SiteCredentials();
  SiteCredentials(const SiteCredentials&) = delete;
  SiteCredentials& operator=(const SiteCredentials&) = delete;

  void credentials_requested(ShellFrame& frame, engine::CredentialsRequest request,
                             std::function<void(std::optional<engine::Credentials>)> answer);
  void certificate_requested(ShellFrame& frame, engine::CertificateRequest request,
                             std::function<void(std::optional<engine::ClientCertificate>)> answer);
  // A load that failed for want of a client certificate: the one given for its site, if any, is
  // not given again without a question.
  void load_failed(const engine::LoadFailure& failure);

 private:
  // One site's question, and everybody waiting for its answer.
  struct Question {
    std::string key;
    std::string label;
    std::uint64_t serial = 0;
    std::optional<engine::CredentialsRequest> credentials;
    std::optional<engine::CertificateRequest> certificate;
    std::vector<std::function<void(std::optional<engine::Credentials>)>> credential_waiters;
    std::vector<std::function<void(std::optional<engine::ClientCertificate>)>> certificate_waiters;
  };

  void enqueue(Question question);
  void next();
  void done();
  ShellFrame* frame_of(const Question& question) const;
  void answer_credentials(const std::optional<engine::Credentials>& credentials);
  void answer_certificate(const std::optional<engine::ClientCertificate>& certificate);
  void ask_credentials(std::expected<std::optional<system::Secret>, std::string> stored);
  void find_certificate();
  void ask_certificate(engine::ClientCertificate chosen, bool remembered,
                       std::optional<std::string> problem,
                       std::optional<std::string> cannot_remember);
  void remember_certificate(const engine::ClientCertificate& certificate, bool remember);

  ShellApp& app_;
  std::optional<std::filesystem::path> data_dir_;
  std::unique_ptr<system::SecretStore> secrets_;
  std::deque<Question> questions_;
  bool asking_ = false;
  // The last answer given for each question this run: a question asked again after a refusal
  // starts from it, whatever the secret store has written by then.
  struct LastAnswer {
    std::string user;
    bool remember = false;
  };
  std::map<std::string, LastAnswer> last_answers_;
  // Chosen this run without "Recordar": given again without a question until the process ends.
  std::map<std::string, engine::ClientCertificate> certificates_this_run_;
  // Sites whose server turned down the certificate given this run, until they ask again.
  std::set<std::string> refused_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kivo::shell::wx
