/*
 * Decides whether a host is an IPv4 address, reads it into 32 bits and writes it back as four
 * decimal parts. The host parser calls the check first and treats a later parse failure as an
 * error, not as a domain name.
 */
#include <charconv>

#include "url/chars.h"
#include "url/ip_address.h"

namespace kivo::url::detail {
namespace {

// Any part above this fails the address, so larger values need not be told apart.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 33;

// One dot-separated part; nullopt when it is not a number in its radix.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  // Refuses empty parts, as in "1..2".
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    // A bare "0x" leaves no digits and counts as zero.
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : part) {
    unsigned digit = 0;
    if (radix == 16 && is_ascii_hex_digit(c)) {
      digit = static_cast<unsigned>(hex_value(c));
    } else if (is_ascii_digit(c) && static_cast<unsigned>(c - '0') < radix) {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    // Clamping at every digit keeps the next multiplication within 64 bits, however long the part
    // is.
    if (value > kSaturated) value = kSaturated;
  }
  return value;
}

}  // namespace

bool ends_in_a_number(std::string_view host) {
  if (!host.empty() && host.back() == '.') {
    host.remove_suffix(1);
    if (host.empty()) return false;
  }
  const auto dot = host.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  // "09" is not valid octal but still counts as a number, so such a host is refused instead of
  // passing as a domain.
  if (all_digits) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view host) {
  if (!host.empty() && host.back() == '.' && host.size() > 1) host.remove_suffix(1);
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  while (true) {
    const auto dot = host.find('.');
    const std::string_view part = host.substr(0, dot);
    if (count == 4) return std::nullopt;
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t last = numbers[count - 1];
  // The last part fills all the bytes left over. In "1.2.3" count is 3, so the limit is 65536 and
  // the result is 1.2.0.3.
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  out.reserve(15);
  for (int shift = 24; shift >= 0; shift -= 8) {
    // A byte has at most three digits, so the conversion cannot run out of room.
    char digits[4];
    const auto [end, ec] = std::to_chars(digits, digits + 4, (address >> shift) & 0xFF);
    out.append(digits, end);
    if (shift != 0) out.push_back('.');
  }
  return out;
}

}  // namespace kivo::url::detail
