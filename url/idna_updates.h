// IDNA mapping changes made after the Unicode version of the ICU we build against.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kivo::url::detail {

// Applies the newer mappings to `domain` before it reaches ICU. Returns nullopt when no code point
// of the table occurs in it, which is nearly always.
std::optional<std::string> apply_idna_updates(std::string_view domain);

}  // namespace kivo::url::detail
