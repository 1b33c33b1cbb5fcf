// The percent-encode sets of the URL standard and percent-decoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivo::url::detail {

// Each set is a bit in one table; every set also holds all bytes >= 0x7F, so encoding the UTF-8
// bytes of a code point one by one is the same as UTF-8 percent-encoding the code point.
enum class EncodeSet : std::uint8_t {
  c0_control = 1,
  fragment = 2,
  query = 4,
  special_query = 8,
  path = 16,
  userinfo = 32,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `text` to `out`, percent-encoding the bytes that are in `set`.
void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set);
// Appends one byte, percent-encoded if it is in `set`.
void append_percent_encoded(std::string& out, char byte, EncodeSet set);

// "%41" becomes "A"; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace kivo::url::detail
