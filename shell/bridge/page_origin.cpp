/*
 * Builds the address of a packaged page and tells the app's own addresses from all others. The
 * test compares parsed origins, not text prefixes, and classify_page and navigation_allowed both
 * rest on it.
 */
#include "shell/bridge/page_origin.h"

namespace kivo::shell::bridge {

using rules::app_host;
using rules::app_scheme;
using rules::origin_of;

std::string packaged_page_url(std::string_view path, const std::optional<std::string>& dev_url) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string base = dev_url ? *dev_url : std::string(app_scheme) + "://" + std::string(app_host);
  if (base.empty() || base.back() != '/') base += '/';
  return base + std::string(path);
}

bool is_own_page(std::string_view url, const std::optional<std::string>& dev_url) {
  // An address that yields no origin is never our own, so classify_page calls it remote.
  const auto origin = origin_of(url);
  if (!origin) return false;
  if (origin->scheme == app_scheme && origin->host == app_host && origin->port.empty()) {
    return true;
  }
  if (!dev_url) return false;
  const auto dev_origin = origin_of(*dev_url);
  return dev_origin && *dev_origin == *origin;
}

Origin classify_page(std::string_view url, const std::optional<std::string>& dev_url) {
  return is_own_page(url, dev_url) ? Origin::local : Origin::remote;
}

bool navigation_allowed(std::string_view url, const std::optional<std::string>& dev_url) {
  // An empty frame holds only what our own page puts into it.
  return url == "about:blank" || is_own_page(url, dev_url);
}

}  // namespace kivo::shell::bridge
