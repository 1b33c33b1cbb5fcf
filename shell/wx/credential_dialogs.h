// Our own Spanish dialogs for what a server asks before it answers: a user name and password
// (HTTP authentication), and a client certificate. Titled with the window's title, modal over their
// window only (no nested event loop); `done` is called once, when the user has answered, or with
// nothing when the window goes first.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/engine/page_events.h"

class wxWindow;

namespace kivo::shell::wx {

struct SignInQuestion {
  std::string site;  // "host:port", as the user knows it
  std::string realm;
  bool proxy = false;
  bool failed = false;  // the last answer was turned down
  std::string user;     // filled in at first
  bool remember = false;
  // Why the answer cannot be remembered on this desktop; "Recordar" is offered otherwise.
  std::optional<std::string> cannot_remember;
};

struct SignInAnswer {
  engine::Credentials credentials;
  bool remember = false;
};

// Nothing when the user cancels.
void ask_sign_in(wxWindow* parent, const SignInQuestion& question,
                 std::function<void(std::optional<SignInAnswer>)> done);

struct CertificateQuestion {
  std::string site;
  std::optional<std::string> problem;  // why the site is asked again
  engine::ClientCertificate chosen;    // filled in at first
  bool remember = false;
  std::optional<std::string> cannot_remember;  // for a PKCS#12 file's password
};

struct CertificateAnswer {
  engine::ClientCertificate certificate;
  bool remember = false;
};

// `check` reads the chosen files: a reason keeps the dialog open and is shown in it. Nothing when
// the user goes on without a certificate.
void ask_certificate(
    wxWindow* parent, const CertificateQuestion& question,
    std::function<std::optional<std::string>(const engine::ClientCertificate&)> check,
    std::function<void(std::optional<CertificateAnswer>)> done);

}  // namespace kivo::shell::wx
