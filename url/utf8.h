// UTF-8 decoding as the Encoding standard's decoder does it: each maximal ill-formed subpart
// reads as one U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace kivo::url::detail {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

bool is_valid_utf8(std::string_view text);
// Appends `text` to `out` with every ill-formed sequence replaced by U+FFFD.
void append_repaired_utf8(std::string& out, std::string_view text);
// Decodes the code point at `i` and moves `i` past it.
char32_t next_code_point(std::string_view text, std::size_t& i);

}  // namespace kivo::url::detail
