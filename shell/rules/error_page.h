// Our own page for a load that failed: what happened in plain Spanish words, the address tried,
// a "Reintentar" link and, for an untrusted certificate, its facts and the way to go on. It holds
// no script: links do everything, and the shell decides what they mean. The engine's own words,
// which are English, are never its message: at most a small technical detail.
#pragma once

#include <optional>
#include <string>

#include "shell/rules/load_error.h"

namespace kivo::shell::rules {

struct CertificateFacts {
  std::string subject;
  std::string issuer;
  std::string valid_from;  // "2026-12-16 04:52 UTC"
  std::string valid_until;
  std::string sha256;  // upper-case hexadecimal pairs separated by ":"
};

struct ErrorPageContent {
  LoadErrorKind kind = LoadErrorKind::other;
  std::string address;    // the address the load started from, which every new attempt uses
  std::string failed_at;  // where it failed after redirects, when that is elsewhere
  std::string detail;     // the engine's own words, shown small for a failure of kind other
  std::optional<CertificateFacts> certificate;
  // For a certificate that replaces one the user trusted for the host: the trusted fingerprint.
  std::string trusted_sha256;
  std::string continue_link;  // for a certificate: the link that asks the user natively
  std::string retry_link;     // "Reintentar": a link that the shell answers; none without it
  bool retrying = false;      // the shell tries again by itself
};

// The page's faces, as WOFF2 bytes; a face left empty falls back to the system's.
struct PageFonts {
  std::string archivo;
  std::string instrument_serif;
  std::string inter;
  std::string sora;
};

std::string error_page_html(const ErrorPageContent& content, const PageFonts& fonts);

// The plain title of the page for a kind ("No se puede conectar con el servidor", ...).
std::string error_title(LoadErrorKind kind);

// An address as our pages show it: without the user name and password that it may carry
// ("https://www.banco.example:443@127.0.0.1/" is 127.0.0.1's), without control or reordering
// characters, and cut in its middle when it is very long.
std::string shown_address(std::string_view address);

// Text made safe to stand in HTML text and in quoted attribute values.
std::string escape_html(std::string_view text);

}  // namespace kivo::shell::rules
