// IPv4 and IPv6 hosts: parsing from host text and serialising back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::url::detail {

enum class Ipv4Result { not_a_number, invalid, ok };

// True when the last label of `host` is a number, which makes the whole host an IPv4 address.
bool ends_in_a_number(std::string_view host);

// Parses decimal, octal ("0" prefix) and hexadecimal ("0x" prefix) parts, one to four of them.
std::optional<std::uint32_t> parse_ipv4(std::string_view host);
std::string serialize_ipv4(std::uint32_t address);

using Ipv6Address = std::array<std::uint16_t, 8>;
// `text` is what stands between the brackets.
std::optional<Ipv6Address> parse_ipv6(std::string_view text);
// Without the brackets; the first longest run of two or more zero pieces becomes "::".
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace kivo::url::detail
