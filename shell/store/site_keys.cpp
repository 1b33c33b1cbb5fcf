#include "shell/store/site_keys.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

namespace kivo::shell::store {

namespace {

bool digits_only(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number without leading zeros within [low, high].
bool plain_number(std::string_view text, unsigned low, unsigned high) {
  if (!digits_only(text) || (text.size() > 1 && text.front() == '0') || text.size() > 5) {
    return false;
  }
  unsigned value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value >= low && value <= high;
}

// The shortest form of an IPv6 address: lower-case hexadecimal groups without leading zeros, the
// first longest run of two or more zero groups written "::".
std::string shortest_ipv6(const std::array<unsigned char, 16>& bytes) {
  std::array<unsigned, 8> groups{};
  for (std::size_t i = 0; i < groups.size(); ++i) groups[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
  std::size_t run_start = groups.size();
  std::size_t run_length = 1;
  for (std::size_t i = 0; i < groups.size();) {
    std::size_t j = i;
    while (j < groups.size() && groups[j] == 0) ++j;
    if (j - i > run_length) run_start = i, run_length = j - i;
    i = j == i ? i + 1 : j;
  }
  std::string text;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i == run_start) {
      text += i == 0 ? "::" : ":";
      i += run_length - 1;
      continue;
    }
    char hex[8];
    const auto end = std::to_chars(hex, hex + sizeof hex, groups[i], 16).ptr;
    text.append(hex, end);
    if (i + 1 < groups.size()) text += ':';
  }
  return text;
}

bool canonical_ipv6(std::string_view address) {
  std::array<unsigned char, 16> bytes{};
  const std::string text(address);
  return ::inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1 && shortest_ipv6(bytes) == address;
}

// Characters that a canonical domain never holds: upper case (it is lowered), and what ends or
// splits a host in a URL.
bool domain_character(char c) {
  static constexpr std::string_view forbidden = "#%/:<>?@[\\]^|";
  return c > ' ' && c < 0x7f && !(c >= 'A' && c <= 'Z') && forbidden.find(c) == forbidden.npos;
}

// A domain whose last label is a number is an IPv4 address, which the URL's canonical form
// writes as four decimal parts.
bool ends_in_number(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);
  const auto label = host.substr(host.rfind('.') + 1);
  if (digits_only(label)) return true;
  return (label.starts_with("0x") || label.starts_with("0X")) &&
         std::ranges::all_of(label.substr(2), [](char c) { return std::isxdigit(c) != 0; });
}

bool canonical_ipv4(std::string_view host) {
  for (int part = 0; part < 4; ++part) {
    const auto dot = host.find('.');
    if ((part < 3) == (dot == std::string_view::npos)) return false;
    if (!plain_number(host.substr(0, dot), 0, 255)) return false;
    host = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
  }
  return true;
}

}  // namespace

bool canonical_host(std::string_view host) {
  if (host.starts_with('[')) {
    return host.size() > 2 && host.ends_with(']') &&
           canonical_ipv6(host.substr(1, host.size() - 2));
  }
  if (host.empty() || host.size() > 253 || !std::ranges::all_of(host, domain_character)) {
    return false;
  }
  return !ends_in_number(host) || canonical_ipv4(host);
}

bool canonical_web_origin(std::string_view origin) {
  std::string_view default_port;
  if (origin.starts_with("https://")) {
    origin.remove_prefix(8);
    default_port = "443";
  } else if (origin.starts_with("http://")) {
    origin.remove_prefix(7);
    default_port = "80";
  } else {
    return false;
  }
  const auto host_end = origin.starts_with('[') ? origin.find(']') + 1 : origin.find(':');
  if (host_end == 0 || host_end == std::string_view::npos || host_end == origin.size()) {
    return canonical_host(origin);
  }
  const auto port = origin.substr(host_end);
  return canonical_host(origin.substr(0, host_end)) && port.starts_with(':') &&
         plain_number(port.substr(1), 1, 65535) && port.substr(1) != default_port;
}

}  // namespace kivo::shell::store
