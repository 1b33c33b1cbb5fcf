/*
 * Percent-encodes text for each part of a URL and decodes it again. A table built at compile time
 * holds one mask per ASCII byte, with a bit for each encode set, so a membership test is one
 * lookup and one AND. Both append functions write upper-case hex and go through that test.
 */
#include "url/percent_encoding.h"

#include <array>

#include "url/chars.h"

namespace kivo::url::detail {
namespace {

constexpr std::uint8_t bit(EncodeSet s) { return static_cast<std::uint8_t>(s); }

constexpr bool contains(std::string_view chars, int c) {
  return chars.find(static_cast<char>(c)) != std::string_view::npos;
}

// The sets as the standard lists them, each built on an earlier one.
constexpr std::array<std::uint8_t, 128> make_table() {
  std::array<std::uint8_t, 128> table{};
  for (int c = 0; c < 128; ++c) {
    // "%" is in none of the sets, so text that is already encoded, such as "%20", passes through
    // unchanged instead of becoming "%2520".
    const bool c0 = c < 0x20 || c == 0x7F;
    const bool fragment = c0 || contains(" \"<>`", c);
    const bool query = c0 || contains(" \"#<>", c);
    const bool special_query = query || c == '\'';
    const bool path = query || contains("?^`{}", c);
    const bool userinfo = path || contains("/:;=@[\\]|", c);
    std::uint8_t mask = 0;
    if (c0) mask |= bit(EncodeSet::c0_control);
    if (fragment) mask |= bit(EncodeSet::fragment);
    if (query) mask |= bit(EncodeSet::query);
    if (special_query) mask |= bit(EncodeSet::special_query);
    if (path) mask |= bit(EncodeSet::path);
    if (userinfo) mask |= bit(EncodeSet::userinfo);
    table[static_cast<std::size_t>(c)] = mask;
  }
  return table;
}

constexpr std::array<std::uint8_t, 128> kTable = make_table();
constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  // The comparison comes first because the table ends at 127.
  return byte >= 0x80 || (kTable[byte] & bit(set)) != 0;
}

void append_percent_encoded(std::string& out, char byte, EncodeSet set) {
  const auto b = static_cast<unsigned char>(byte);
  if (in_encode_set(b, set)) {
    const char encoded[3] = {'%', kHex[b >> 4], kHex[b & 0xF]};
    out.append(encoded, 3);
  } else {
    out.push_back(byte);
  }
}

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
  // Start of the bytes not yet copied. Unencoded stretches are appended whole: for "ab c" the run
  // "ab" goes out, then "%20", then the final append adds "c".
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!in_encode_set(b, set)) continue;
    out.append(text.data() + run, i - run);
    const char encoded[3] = {'%', kHex[b >> 4], kHex[b & 0xF]};
    out.append(encoded, 3);
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bounds test lets a "%" near the end, as in "a%4", fall through as a literal. Decoded
    // bytes are not checked, so "%FF" yields a lone 0xFF that is not UTF-8.
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) &&
        is_ascii_hex_digit(text[i + 2])) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace kivo::url::detail
