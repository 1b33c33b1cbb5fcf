#include "shell/rules/plain_text.h"

#include <array>

namespace kivo::shell::rules {

namespace {

// The UTF-8 forms of the marks that reorder text: U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069.
struct Mark {
  unsigned char first, second, low, high;  // a third byte from low to high; 0: two bytes
};
constexpr std::array marks{
    Mark{0xD8, 0x9C, 0, 0},
    Mark{0xE2, 0x80, 0x8E, 0x8F},
    Mark{0xE2, 0x80, 0xAA, 0xAE},
    Mark{0xE2, 0x81, 0xA6, 0xA9},
};

// How many bytes of unwanted character start `text`; 0 when the first character is wanted.
std::size_t unwanted_length(std::string_view text) {
  const auto byte = [&](std::size_t i) -> unsigned char {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x20 || lead == 0x7F) return 1;
  if (lead == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;  // U+0080 to U+009F
  for (const Mark& mark : marks) {
    if (lead != mark.first || byte(1) != mark.second) continue;
    if (mark.low == 0) return 2;
    if (byte(2) >= mark.low && byte(2) <= mark.high) return 3;
  }
  return 0;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string plain_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    if (const auto skip = unwanted_length(text); skip > 0) {
      text.remove_prefix(skip);
      continue;
    }
    out += text.front();
    text.remove_prefix(1);
  }
  return out;
}

std::string elided(std::string_view text, std::size_t longest) {
  constexpr std::string_view ellipsis = "…";
  if (text.size() <= longest) return std::string(text);
  const std::size_t keep = longest > ellipsis.size() ? longest - ellipsis.size() : 0;
  std::size_t head = keep * 2 / 3;
  std::size_t tail = text.size() - (keep - head);
  while (head > 0 && continuation(text[head])) --head;
  while (tail < text.size() && continuation(text[tail])) ++tail;
  return std::string(text.substr(0, head)) + std::string(ellipsis) + std::string(text.substr(tail));
}

}  // namespace kivo::shell::rules
