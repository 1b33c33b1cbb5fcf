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

using K = LoadErrorKind;

// GLib's and libsoup's domains (WebKitGTK reports the network library's errors as they are),
// WebKit's own, and Foundation's (WKWebView). The GLib, libsoup and WebKitGTK codes are checked
// against their constants where the engine reports them.
constexpr std::array rows{
    // GResolverError
    Row{"g-resolver-error-quark", 0, K::name_not_found},  // NOT_FOUND
    Row{"g-resolver-error-quark", 1, K::name_not_found},  // TEMPORARY_FAILURE
    // GIOErrorEnum
    Row{"g-io-error-quark", 19, std::nullopt},        // CANCELLED
    Row{"g-io-error-quark", 24, K::timed_out},        // TIMED_OUT
    Row{"g-io-error-quark", 28, K::name_not_found},   // HOST_NOT_FOUND
    Row{"g-io-error-quark", 37, K::unreachable},      // HOST_UNREACHABLE
    Row{"g-io-error-quark", 38, K::unreachable},      // NETWORK_UNREACHABLE
    Row{"g-io-error-quark", 39, K::unreachable},      // CONNECTION_REFUSED
    Row{"g-io-error-quark", 40, K::proxy},            // PROXY_FAILED
    Row{"g-io-error-quark", 41, K::proxy},            // PROXY_AUTH_FAILED
    Row{"g-io-error-quark", 42, K::proxy},            // PROXY_NEED_AUTH
    Row{"g-io-error-quark", 43, K::proxy},            // PROXY_NOT_ALLOWED
    Row{"g-io-error-quark", 44, K::connection_lost},  // CONNECTION_CLOSED (a reset, a broken pipe)
    Row{"g-io-error-quark", 45, K::unreachable},      // NOT_CONNECTED
    Row{"g-io-error-quark", 35, K::bad_response},     // INVALID_DATA
    Row{"g-io-error-quark", 34, K::connection_lost},  // PARTIAL_INPUT: the answer stopped short
    // GTlsError: a handshake that fails before any certificate is seen
    Row{"g-tls-error-quark", 1, K::not_https},           // MISC
    Row{"g-tls-error-quark", 2, K::certificate},         // BAD_CERTIFICATE
    Row{"g-tls-error-quark", 3, K::not_https},           // NOT_TLS (unless reset: see below)
    Row{"g-tls-error-quark", 5, K::client_certificate},  // CERTIFICATE_REQUIRED
    Row{"g-tls-error-quark", 6, K::connection_lost},     // EOF: closed in the middle
    // SoupSessionError
    Row{"soup-session-error-quark", 0, K::bad_response},        // PARSING
    Row{"soup-session-error-quark", 1, K::bad_response},        // ENCODING
    Row{"soup-session-error-quark", 2, K::too_many_redirects},  // TOO_MANY_REDIRECTS
    Row{"soup-session-error-quark", 3, K::too_many_redirects},  // TOO_MANY_RESTARTS
    Row{"soup-session-error-quark", 4, K::bad_response},        // REDIRECT_NO_LOCATION
    Row{"soup-session-error-quark", 5, K::bad_response},        // REDIRECT_BAD_URI
    // WebKitNetworkError: CANCELLED, and the errors of WebKit's own policy (a restricted port is
    // a real failure and stays one)
    Row{"WebKitNetworkError", 302, std::nullopt},
    Row{"WebKitPolicyError", 100, K::cannot_show},  // CANNOT_SHOW_MIME_TYPE
    Row{"WebKitPolicyError", 101, std::nullopt},    // CANNOT_SHOW_URI
    Row{"WebKitPolicyError", 102, std::nullopt},    // FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE
    Row{"WebKitDownloadError", 400, std::nullopt},  // CANCELLED_BY_USER
    Row{"WebKitPluginError", 204, std::nullopt},    // WILL_HANDLE_LOAD
    // NSURLErrorDomain
    Row{"NSURLErrorDomain", -999, std::nullopt},  // cancelled
    Row{"NSURLErrorDomain", -1001, K::timed_out},
    Row{"NSURLErrorDomain", -1003, K::name_not_found},      // cannot find host
    Row{"NSURLErrorDomain", -1006, K::name_not_found},      // DNS lookup failed
    Row{"NSURLErrorDomain", -1004, K::unreachable},         // cannot connect to host
    Row{"NSURLErrorDomain", -1009, K::unreachable},         // not connected to internet
    Row{"NSURLErrorDomain", -1005, K::connection_lost},     // network connection lost
    Row{"NSURLErrorDomain", -1007, K::too_many_redirects},  // HTTP too many redirects
    Row{"NSURLErrorDomain", -1011, K::bad_response},        // bad server response
    Row{"NSURLErrorDomain", -1200, K::not_https},           // secure connection failed
    Row{"NSURLErrorDomain", -1201, K::certificate},         // bad server certificate
    Row{"NSURLErrorDomain", -1202, K::certificate},         // untrusted
    Row{"NSURLErrorDomain", -1203, K::certificate},         // unknown root
    Row{"NSURLErrorDomain", -1204, K::certificate},         // not yet valid
    Row{"NSURLErrorDomain", -1205, K::client_certificate},  // client's rejected
    Row{"NSURLErrorDomain", -1206, K::client_certificate},  // client's required
    Row{"WebKitErrorDomain", 102, std::nullopt},    // frame load interrupted by policy change
    Row{"WebKitErrorDomain", 100, K::cannot_show},  // cannot show MIME type
    Row{"WebKitErrorDomain", 101, std::nullopt},    // cannot show URL
};

// Errors that WebKit's network process makes up itself, with no domain and no code: told apart by
// their words, which WebKit never translates.
struct Worded {
  std::string_view domain;
  std::string_view words;
  LoadErrorKind kind;
};
constexpr std::array worded{
    Worded{"", "Load cannot follow more than", K::too_many_redirects},
};

// The words of a peer that reset or closed the connection, as the C library says them in the
// languages that our users' systems speak; the engine side adds the system's own.
constexpr std::array reset_words{
    std::string_view{"reset by peer"},    std::string_view{"Broken pipe"},
    std::string_view{"Connection reset"}, std::string_view{"Conexión reinicializada"},
    std::string_view{"Tubería rota"},
};

bool says_reset(const EngineError& error) {
  return error.connection_reset || std::ranges::any_of(reset_words, [&](std::string_view words) {
           return error.message.find(words) != std::string::npos;
         });
}

}  // namespace

std::optional<LoadErrorKind> classify_load_error(const EngineError& error) {
  for (const Worded& w : worded) {
    if (error.domain == w.domain && error.message.starts_with(w.words)) return w.kind;
  }
  const auto row = std::ranges::find_if(
      rows, [&](const Row& r) { return r.domain == error.domain && r.code == error.code; });
  if (row == rows.end()) return K::other;
  // A reset during the handshake reads as "not TLS" (a proxy restarting, a server dropping
  // connections): a connection failure, never a reason to turn to plain HTTP.
  if (row->kind == K::not_https && says_reset(error)) return K::connection_lost;
  return row->kind;
}

bool worth_retrying(LoadErrorKind kind) {
  switch (kind) {
    case K::name_not_found:
    case K::unreachable:
    case K::connection_lost:
    case K::timed_out:
    case K::too_many_redirects:
    case K::bad_response:
    case K::proxy:
    case K::other:
      return true;
    case K::certificate:
    case K::not_https:
    case K::client_certificate:
    case K::cannot_show:
    case K::page_crashed:
      return false;
  }
  return false;
}

bool worth_probing(LoadErrorKind kind) {
  return kind == K::name_not_found || kind == K::unreachable;
}

std::chrono::seconds retry_delay(int attempt) {
  constexpr int first = 2;
  constexpr int longest = 60;
  int delay = first;
  for (int i = 0; i < attempt && delay < longest; ++i) delay *= 2;
  return std::chrono::seconds(std::min(delay, longest));
}

}  // namespace kivo::shell::rules
