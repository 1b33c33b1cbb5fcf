/*
 * Checks, repairs and decodes UTF-8 on top of one function, sequence_length, which measures the
 * sequence at an index or tells how many bad bytes to replace together. Decoding and repair step
 * over those bytes and go on, while the validity check stops at the first bad sequence.
 */
#include "url/utf8.h"

namespace kivo::url::detail {
namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes there are ill-formed;
// `subpart` then receives the length of the maximal subpart to replace.
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& subpart) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  subpart = 1;
  if (b0 < 0x80) return 1;
  std::size_t need = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    // The narrowed ranges for the second byte shut out overlong forms after 0xE0 and 0xF0, and
    // values past U+10FFFF after 0xF4.
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < lower || b > upper) return 0;
    // Only the second byte has a narrowed range; later ones use the full 0x80 to 0xBF.
    lower = 0x80;
    upper = 0xBF;
    // For E2 82 41 this reaches 2 before 41 fails, so E2 82 becomes one replacement and "A" is
    // read next.
    subpart = k + 1;
  }
  return need + 1;
}

}  // namespace

// Requires i < text.size(), and moves i by at least one byte even on bad input, so a loop over the
// text ends.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  std::size_t subpart = 0;
  const std::size_t length = sequence_length(text, i, subpart);
  if (length == 0) {
    i += subpart;
    return kReplacementCharacter;
  }
  const auto b0 = static_cast<unsigned char>(text[i]);
  char32_t cp = length == 1   ? b0
                : length == 2 ? (b0 & 0x1F)
                : length == 3 ? (b0 & 0x0F)
                              : (b0 & 0x07);
  for (std::size_t k = 1; k < length; ++k) {
    // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  i += length;
  return cp;
}

void append_repaired_utf8(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t subpart = 0;
    const std::size_t length = sequence_length(text, i, subpart);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      i += subpart;
    } else {
      out.append(text.data() + i, length);
      i += length;
    }
  }
}

}  // namespace kivo::url::detail

namespace kivo::url {

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t subpart = 0;
    const std::size_t length = detail::sequence_length(text, i, subpart);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace kivo::url
