#include "shell/rules/load_error.h"

#include <algorithm>
#include <array>

namespace kivo::shell::rules {

namespace {

struct Row {
  std::string_view domain;
  int code;
  std::optional<LoadErrorKind> kind;  // nothing: not shown as an error
};

// GLib's domains (WebKitGTK reports the network library's errors as they are) and Foundation's
// (WKWebView). The GLib codes are checked against GLib's own constants where they are used.
constexpr std::array rows{
    // GResolverError
    Row{"g-resolver-error-quark", 0, LoadErrorKind::name_not_found},  // NOT_FOUND
    Row{"g-resolver-error-quark", 1, LoadErrorKind::name_not_found},  // TEMPORARY_FAILURE
    // GIOErrorEnum
    Row{"g-io-error-quark", 19, std::nullopt},                   // CANCELLED
    Row{"g-io-error-quark", 24, LoadErrorKind::timed_out},       // TIMED_OUT
    Row{"g-io-error-quark", 28, LoadErrorKind::name_not_found},  // HOST_NOT_FOUND
    Row{"g-io-error-quark", 37, LoadErrorKind::unreachable},     // HOST_UNREACHABLE
    Row{"g-io-error-quark", 38, LoadErrorKind::unreachable},     // NETWORK_UNREACHABLE
    Row{"g-io-error-quark", 39, LoadErrorKind::unreachable},     // CONNECTION_REFUSED
    Row{"g-io-error-quark", 44, LoadErrorKind::unreachable},     // CONNECTION_CLOSED
    Row{"g-io-error-quark", 45, LoadErrorKind::unreachable},     // NOT_CONNECTED
    // GTlsError: a handshake that fails before any certificate is seen
    Row{"g-tls-error-quark", 1, LoadErrorKind::not_https},           // MISC
    Row{"g-tls-error-quark", 2, LoadErrorKind::certificate},         // BAD_CERTIFICATE
    Row{"g-tls-error-quark", 3, LoadErrorKind::not_https},           // NOT_TLS
    Row{"g-tls-error-quark", 5, LoadErrorKind::client_certificate},  // CERTIFICATE_REQUIRED
    // WebKitNetworkError: CANCELLED, and the errors of WebKit's own policy (a restricted port is
    // a real failure and stays one)
    Row{"WebKitNetworkError", 302, std::nullopt},
    Row{"WebKitPolicyError", 100, std::nullopt},    // CANNOT_SHOW_MIME_TYPE
    Row{"WebKitPolicyError", 101, std::nullopt},    // CANNOT_SHOW_URI
    Row{"WebKitPolicyError", 102, std::nullopt},    // FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE
    Row{"WebKitDownloadError", 400, std::nullopt},  // CANCELLED_BY_USER
    Row{"WebKitPluginError", 204, std::nullopt},    // WILL_HANDLE_LOAD
    // NSURLErrorDomain
    Row{"NSURLErrorDomain", -999, std::nullopt},  // cancelled
    Row{"NSURLErrorDomain", -1001, LoadErrorKind::timed_out},
    Row{"NSURLErrorDomain", -1003, LoadErrorKind::name_not_found},      // cannot find host
    Row{"NSURLErrorDomain", -1006, LoadErrorKind::name_not_found},      // DNS lookup failed
    Row{"NSURLErrorDomain", -1004, LoadErrorKind::unreachable},         // cannot connect to host
    Row{"NSURLErrorDomain", -1005, LoadErrorKind::unreachable},         // connection lost
    Row{"NSURLErrorDomain", -1009, LoadErrorKind::unreachable},         // not connected to internet
    Row{"NSURLErrorDomain", -1200, LoadErrorKind::not_https},           // secure connection failed
    Row{"NSURLErrorDomain", -1201, LoadErrorKind::certificate},         // bad server certificate
    Row{"NSURLErrorDomain", -1202, LoadErrorKind::certificate},         // untrusted
    Row{"NSURLErrorDomain", -1203, LoadErrorKind::certificate},         // unknown root
    Row{"NSURLErrorDomain", -1204, LoadErrorKind::certificate},         // not yet valid
    Row{"NSURLErrorDomain", -1205, LoadErrorKind::client_certificate},  // client's rejected
    Row{"NSURLErrorDomain", -1206, LoadErrorKind::client_certificate},  // client's required
    Row{"WebKitErrorDomain", 102, std::nullopt},  // frame load interrupted by policy change
    Row{"WebKitErrorDomain", 100, std::nullopt},  // cannot show MIME type
    Row{"WebKitErrorDomain", 101, std::nullopt},  // cannot show URL
};

}  // namespace

std::optional<LoadErrorKind> classify_load_error(const EngineError& error) {
  const auto row = std::ranges::find_if(
      rows, [&](const Row& r) { return r.domain == error.domain && r.code == error.code; });
  if (row != rows.end()) return row->kind;
  return LoadErrorKind::other;
}

bool worth_retrying(LoadErrorKind kind) {
  switch (kind) {
    case LoadErrorKind::name_not_found:
    case LoadErrorKind::unreachable:
    case LoadErrorKind::timed_out:
    case LoadErrorKind::other:
      return true;
    case LoadErrorKind::certificate:
    case LoadErrorKind::not_https:
    case LoadErrorKind::client_certificate:
    case LoadErrorKind::page_crashed:
      return false;
  }
  return false;
}

std::chrono::seconds retry_delay(int attempt) {
  constexpr int first = 2;
  constexpr int longest = 60;
  int delay = first;
  for (int i = 0; i < attempt && delay < longest; ++i) delay *= 2;
  return std::chrono::seconds(std::min(delay, longest));
}

}  // namespace kivo::shell::rules
