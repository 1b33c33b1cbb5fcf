// A URL parsed as web browsers parse it (the WHATWG URL Standard), with getters named after the
// browsers' URL interface.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::url {

namespace detail {
class Parser;
}

class Url {
 public:
  // The whole URL, serialised.
  std::string href() const;
  // "scheme://host[:port]" for http, https, ws, wss and ftp; "null" for every opaque origin
  // (file: and other schemes); blob: URLs take the origin of the http(s) URL they wrap.
  std::string origin() const;
  std::string protocol() const;  // scheme followed by ":"
  std::string username() const;
  std::string password() const;
  std::string host() const;      // hostname, plus ":port" when the port is not the default
  std::string hostname() const;  // IPv6 addresses keep their brackets
  std::string port() const;      // empty when absent or the scheme's default
  std::string pathname() const;
  std::string search() const;  // "?query", or empty when the query is absent or empty
  std::string hash() const;    // "#fragment", or empty when the fragment is absent or empty
  std::string scheme() const;  // lower case, without ":"

  bool is_special() const;
  bool has_opaque_path() const { return opaque_path_; }

 private:
  friend class detail::Parser;
  Url() = default;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;  // serialised host; empty for "file:///"
  std::int32_t port_ = -1;           // -1: no port (or the default one)
  // Non-opaque paths are stored serialised: every segment preceded by "/"; "" is no segment.
  std::string path_;
  bool opaque_path_ = false;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// Parses `input` (UTF-8; ill-formed sequences read as U+FFFD), resolving it against `base`
// when given. The error is a short Spanish reason, e.g. "puerto no válido".
std::expected<Url, std::string> parse(std::string_view input, const Url* base = nullptr);

}  // namespace kivo::url
