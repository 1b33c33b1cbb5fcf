/*
 * Turns the parts stored by the parser back into text. The getters return new strings, and href()
 * joins the parts so that an absent part and an empty one stay distinct. origin() builds on
 * host(), and for blob URLs it parses the path as a URL of its own.
 */
#include "url/url.h"

#include "url/schemes.h"

namespace kivo::url {

bool Url::is_special() const { return detail::is_special_scheme(scheme_); }

std::string Url::href() const {
  std::string out;
  // The 16 covers the separators and a five-digit port, which come to 13 characters at most when
  // there is a host.
  out.reserve(scheme_.size() + username_.size() + password_.size() + (host_ ? host_->size() : 0) +
              path_.size() + (query_ ? query_->size() : 0) + (fragment_ ? fragment_->size() : 0) +
              16);
  out += scheme_;
  out += ':';
  if (host_) {
    out += "//";
    // A password without a name is still written, as ":pw@".
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) {
        out += ':';
        out += password_;
      }
      out += '@';
    }
    out += *host_;
    if (port_ >= 0) {
      out += ':';
      out += std::to_string(port_);
    }
  }
  // "/." keeps a path that starts with an empty segment from reading as an authority.
  if (!host_ && !opaque_path_ && path_.size() >= 2 && path_[0] == '/' && path_[1] == '/') {
    // "a:/..//x" is stored as the path "//x". Written as "a:/.//x" it parses back to the same
    // path, since the "." segment is dropped.
    out += "/.";
  }
  out += path_;
  if (query_) {
    out += '?';
    out += *query_;
  }
  if (fragment_) {
    out += '#';
    out += *fragment_;
  }
  return out;
}

std::string Url::origin() const {
  if (scheme_ == "blob") {
    const auto inner = parse(pathname());
    // The inner scheme is http or https here, so the recursion ends after one step.
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  const int default_port = detail::special_scheme_port(scheme_);
  if (default_port == detail::kNotSpecial || default_port == detail::kNoDefaultPort) {
    return "null";
  }
  std::string out = scheme_;
  out += "://";
  out += host();
  return out;
}

std::string Url::protocol() const { return scheme_ + ":"; }
std::string Url::username() const { return username_; }
std::string Url::password() const { return password_; }

std::string Url::host() const {
  if (!host_) return {};
  if (port_ < 0) return *host_;
  return *host_ + ":" + std::to_string(port_);
}

std::string Url::hostname() const { return host_.value_or(std::string()); }
std::string Url::port() const { return port_ < 0 ? std::string() : std::to_string(port_); }

std::string Url::pathname() const { return path_; }

std::string Url::search() const {
  // A bare "?" gives an empty string here, though href() still writes it.
  if (!query_ || query_->empty()) return {};
  return "?" + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) return {};
  return "#" + *fragment_;
}

std::string Url::scheme() const { return scheme_; }

}  // namespace kivo::url
