/*
 * Turns the host part of a URL into its final text, or an error naming what was wrong. Brackets
 * are tested first, so IPv6 works for special and non-special URLs alike. Other hosts are either
 * checked and percent-encoded, or converted to an ASCII domain that may prove to be an IPv4
 * address.
 */
#include "url/host.h"

#include "url/chars.h"
#include "url/idna.h"
#include "url/ip_address.h"
#include "url/percent_encoding.h"

namespace kivo::url::detail {
namespace {

std::expected<std::string, ParseError> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(c)) return std::unexpected(ParseError::invalid_host);
  }
  std::string out;
  out.reserve(input.size());
  append_percent_encoded(out, input, EncodeSet::c0_control);
  return out;
}

}  // namespace

std::expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::unexpected(ParseError::invalid_ipv6);
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(ParseError::invalid_ipv6);
    std::string out = "[";
    out += serialize_ipv6(*address);
    out += ']';
    return out;
  }
  if (is_opaque) return parse_opaque_host(input);

  std::optional<std::string> ascii;
  // Decoding comes before IDNA, so escaped letters and forbidden characters are judged as what
  // they stand for.
  if (input.find('%') == std::string_view::npos) {
    ascii = domain_to_ascii(input);
  } else {
    ascii = domain_to_ascii(percent_decode(input));
  }
  if (!ascii) return std::unexpected(ParseError::invalid_host);
  if (ends_in_a_number(*ascii)) {
    const auto address = parse_ipv4(*ascii);
    if (!address) return std::unexpected(ParseError::invalid_ipv4);
    return serialize_ipv4(*address);
  }
  return std::move(*ascii);
}

}  // namespace kivo::url::detail
