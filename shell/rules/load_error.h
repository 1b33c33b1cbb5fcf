// What went wrong when a page could not be loaded, told apart from the engine's own error
// domains and codes (GLib's and libsoup's on Linux, Foundation's on macOS), and when to try again.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::shell::rules {

enum class LoadErrorKind {
  name_not_found,      // the host name does not resolve
  unreachable,         // refused, or no route to the server: nothing answers at its address
  connection_lost,     // the server took the connection and dropped or reset it
  timed_out,           // no answer in time
  too_many_redirects,  // the server sends the page elsewhere without end
  bad_response,        // an answer that is not HTTP, or a redirect without a usable address
  cannot_show,         // an answer of a kind that the engine cannot show
  proxy,               // the proxy failed or refused
  certificate,         // the server's certificate is not trusted
  not_https,           // the TLS handshake failed: the server probably speaks plain HTTP
  client_certificate,  // the server lets in only clients that show a certificate it accepts
  page_crashed,        // the page's process ended
  other,
};

// An engine error as the engine reports it: its domain's name and its code.
struct EngineError {
  std::string domain;
  int code = 0;
  std::string message;  // the engine's own words, English or the system's language
  // The engine side recognised the system's own words for a connection reset by the peer.
  bool connection_reset = false;
};

// Nothing for failures that are not failures to the user: a load that was cancelled or replaced
// by another, a response handed to a download, a navigation that the shell itself refused.
std::optional<LoadErrorKind> classify_load_error(const EngineError& error);

// Whether trying the same address again may help: not for a certificate or a server that does
// not speak HTTPS, which stay as they are until somebody changes them, nor for a client
// certificate, which the user chooses when trying again.
bool worth_retrying(LoadErrorKind kind);

// Whether a bare connection to the server tells that it is back: only when no connection could
// be made at all (a server that accepts and then fails would look back at once).
bool worth_probing(LoadErrorKind kind);

// The wait before automatic attempt `attempt` (0 for the first): 2 s, then doubling, at most 60 s.
std::chrono::seconds retry_delay(int attempt);

// How long a main-frame load may wait for its response's headers (a server that accepts the
// connection and never answers), and then, once bytes flow, for its page to start showing.
inline constexpr std::chrono::seconds response_deadline{30};
inline constexpr std::chrono::seconds commit_deadline{90};

}  // namespace kivo::shell::rules
