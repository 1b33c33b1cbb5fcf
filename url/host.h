// The host parser: bracketed IPv6, opaque hosts of non-special URLs, and domains (IDNA, IPv4).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "url/errors.h"

namespace kivo::url::detail {

// Returns the host already serialised: "[v6]", dotted IPv4, a domain or an opaque host.
std::expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque);

}  // namespace kivo::url::detail
