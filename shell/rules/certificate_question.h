// What the native question says before the user trusts a server's certificate: for a host seen
// for the first time, and for a host whose trusted certificate has changed, with both
// fingerprints so that the user can compare them with what the installation's administrator says.
#pragma once

#include <string>
#include <string_view>

#include "shell/rules/error_page.h"

namespace kivo::shell::rules {

struct CertificateQuestion {
  std::string title;
  std::string message;
};

// `trusted_sha256`: the fingerprint trusted for `host` until now; empty when none is.
CertificateQuestion certificate_question(std::string_view host, const CertificateFacts& facts,
                                         std::string_view trusted_sha256);

inline constexpr std::string_view trust_label = "Confiar y continuar";
inline constexpr std::string_view decline_label = "Cancelar";

}  // namespace kivo::shell::rules
