#include "shell/rules/same_site.h"

#include <libpsl.h>

#include <algorithm>
#include <cctype>

#include "shell/rules/web_origin.h"

namespace kivo::shell::rules {

namespace {

// An address's host is an IP address when it is bracketed (IPv6) or its last label is a number
// (IPv4, in any of the forms a URL allows): such hosts have no registrable domain.
bool is_ip_address(std::string_view host) {
  if (host.starts_with('[')) return true;
  if (host.ends_with('.')) host.remove_suffix(1);
  const auto dot = host.rfind('.');
  const auto last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (last.empty()) return false;
  if (last.starts_with("0x") || last.starts_with("0X")) return true;
  return std::ranges::all_of(last, [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::string site_of_host(std::string_view host) {
  std::string whole(host);
  if (whole.empty() || is_ip_address(whole) || whole == "localhost") return whole;
  // The list compiled into the library: the same answer on every machine. Without one, every
  // host is a site of its own, which only ever sends more links to the browser.
  const char* domain = psl_registrable_domain(psl_builtin(), whole.c_str());
  return domain != nullptr ? std::string(domain) : whole;
}

bool same_site(std::string_view a, std::string_view b) {
  const auto first = origin_of(a);
  const auto second = origin_of(b);
  if (!first || !second || first->scheme != second->scheme) return false;
  return site_of_host(first->host) == site_of_host(second->host);
}

}  // namespace kivo::shell::rules
