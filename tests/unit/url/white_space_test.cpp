#include "server/white_space.h"

#include <gtest/gtest.h>

namespace {

struct TrimCase {
  const char* name;
  std::string_view input;
  std::string_view expected;
};

const TrimCase kCases[] = {
    {"nothing to trim", "a b", "a b"},
    {"ascii blanks", " \t\n\v\f\ra\r\n ", "a"},
    {"no-break space", "\u00a0a\u00a0", "a"},
    {"next line U+0085", "\u0085a\u0085", "a"},
    {"ogham space mark", "\u1680a", "a"},
    {"en quad to hair space", "\u2000\u200aa\u2005", "a"},
    {"line and paragraph separators", "\u2028a\u2029", "a"},
    {"narrow no-break and math spaces", "\u202fa\u205f", "a"},
    {"ideographic space", "\u3000a\u3000", "a"},
    {"interior white space kept", "\u3000a \u00a0b\u3000", "a \u00a0b"},
    {"zero width space is not white space", "\u200ba\u200b", "\u200ba\u200b"},
    {"byte order mark is not white space", "\ufeffa", "\ufeffa"},
    {"only white space", "\u00a0 \u3000\t", ""},
    {"empty", "", ""},
    // A lone lead byte is not a character; the space after it is still trimmed.
    {"ill-formed bytes kept", "\xe3\x80 ", "\xe3\x80"},
    // U+3000's last byte is also the last byte of U+0800..U+3FFF sequences: only whole
    // characters count.
    {"partial match is not white space", "a\xe3\x81\x80", "a\xe3\x81\x80"},
};

TEST(TrimWhiteSpace, Table) {
  for (const auto& c : kCases) {
    EXPECT_EQ(kivo::server::trim_white_space(c.input), c.expected) << c.name;
  }
}

TEST(TrimWhiteSpace, ReturnsAViewIntoTheInput) {
  const std::string_view text = "\u00a0servidor\u00a0";
  const auto trimmed = kivo::server::trim_white_space(text);
  EXPECT_EQ(trimmed.data(), text.data() + 2);
}

}  // namespace
