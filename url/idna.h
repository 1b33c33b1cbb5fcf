// Domain to ASCII: IDNA processing of a domain as the URL standard's host parser asks for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kivo::url::detail {

// `domain` is UTF-8 (ill-formed sequences count as U+FFFD). Returns the lower-case ASCII form, or
// nullopt when the domain is refused. ASCII domains are only lower-cased, whatever their labels.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace kivo::url::detail
