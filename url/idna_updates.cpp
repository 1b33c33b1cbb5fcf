#include "url/idna_updates.h"

#include <algorithm>
#include <array>

#include "url/utf8.h"

namespace kivo::url::detail {
namespace {

struct Update {
  char32_t code_point;
  std::string_view replacement;  // UTF-8; empty: the code point is ignored
};

// Code points that Unicode 15.0 already assigned (so ICU 72 knows their properties) whose IDNA
// status changed by Unicode 17.0: disallowed in Unicode 15.0 and mapped or ignored since, plus
// U+1E9E, which now maps to U+00DF instead of "ss". Derived by comparing Unicode's
// IdnaMappingTable.txt 17.0.0 (https://www.unicode.org/Public/idna/17.0.0/) with ICU 72's
// uts46.nrm, code point by code point. Every replacement is valid in Unicode 15.0, so mapping it
// before ICU gives what a Unicode 17.0 mapping step would.
constexpr std::array<Update, 71> kUpdates = {{
    {0x04C0, "\xD3\x8F"},           // CYRILLIC LETTER PALOCHKA -> U+04CF
    {0x10A0, "\xE2\xB4\x80"},       // GEORGIAN CAPITAL LETTER AN -> U+2D00
    {0x10A1, "\xE2\xB4\x81"},       // GEORGIAN CAPITAL LETTER BAN -> U+2D01
    {0x10A2, "\xE2\xB4\x82"},       // GEORGIAN CAPITAL LETTER GAN -> U+2D02
    {0x10A3, "\xE2\xB4\x83"},       // GEORGIAN CAPITAL LETTER DON -> U+2D03
    {0x10A4, "\xE2\xB4\x84"},       // GEORGIAN CAPITAL LETTER EN -> U+2D04
    {0x10A5, "\xE2\xB4\x85"},       // GEORGIAN CAPITAL LETTER VIN -> U+2D05
    {0x10A6, "\xE2\xB4\x86"},       // GEORGIAN CAPITAL LETTER ZEN -> U+2D06
    {0x10A7, "\xE2\xB4\x87"},       // GEORGIAN CAPITAL LETTER TAN -> U+2D07
    {0x10A8, "\xE2\xB4\x88"},       // GEORGIAN CAPITAL LETTER IN -> U+2D08
    {0x10A9, "\xE2\xB4\x89"},       // GEORGIAN CAPITAL LETTER KAN -> U+2D09
    {0x10AA, "\xE2\xB4\x8A"},       // GEORGIAN CAPITAL LETTER LAS -> U+2D0A
    {0x10AB, "\xE2\xB4\x8B"},       // GEORGIAN CAPITAL LETTER MAN -> U+2D0B
    {0x10AC, "\xE2\xB4\x8C"},       // GEORGIAN CAPITAL LETTER NAR -> U+2D0C
    {0x10AD, "\xE2\xB4\x8D"},       // GEORGIAN CAPITAL LETTER ON -> U+2D0D
    {0x10AE, "\xE2\xB4\x8E"},       // GEORGIAN CAPITAL LETTER PAR -> U+2D0E
    {0x10AF, "\xE2\xB4\x8F"},       // GEORGIAN CAPITAL LETTER ZHAR -> U+2D0F
    {0x10B0, "\xE2\xB4\x90"},       // GEORGIAN CAPITAL LETTER RAE -> U+2D10
    {0x10B1, "\xE2\xB4\x91"},       // GEORGIAN CAPITAL LETTER SAN -> U+2D11
    {0x10B2, "\xE2\xB4\x92"},       // GEORGIAN CAPITAL LETTER TAR -> U+2D12
    {0x10B3, "\xE2\xB4\x93"},       // GEORGIAN CAPITAL LETTER UN -> U+2D13
    {0x10B4, "\xE2\xB4\x94"},       // GEORGIAN CAPITAL LETTER PHAR -> U+2D14
    {0x10B5, "\xE2\xB4\x95"},       // GEORGIAN CAPITAL LETTER KHAR -> U+2D15
    {0x10B6, "\xE2\xB4\x96"},       // GEORGIAN CAPITAL LETTER GHAN -> U+2D16
    {0x10B7, "\xE2\xB4\x97"},       // GEORGIAN CAPITAL LETTER QAR -> U+2D17
    {0x10B8, "\xE2\xB4\x98"},       // GEORGIAN CAPITAL LETTER SHIN -> U+2D18
    {0x10B9, "\xE2\xB4\x99"},       // GEORGIAN CAPITAL LETTER CHIN -> U+2D19
    {0x10BA, "\xE2\xB4\x9A"},       // GEORGIAN CAPITAL LETTER CAN -> U+2D1A
    {0x10BB, "\xE2\xB4\x9B"},       // GEORGIAN CAPITAL LETTER JIL -> U+2D1B
    {0x10BC, "\xE2\xB4\x9C"},       // GEORGIAN CAPITAL LETTER CIL -> U+2D1C
    {0x10BD, "\xE2\xB4\x9D"},       // GEORGIAN CAPITAL LETTER CHAR -> U+2D1D
    {0x10BE, "\xE2\xB4\x9E"},       // GEORGIAN CAPITAL LETTER XAN -> U+2D1E
    {0x10BF, "\xE2\xB4\x9F"},       // GEORGIAN CAPITAL LETTER JHAN -> U+2D1F
    {0x10C0, "\xE2\xB4\xA0"},       // GEORGIAN CAPITAL LETTER HAE -> U+2D20
    {0x10C1, "\xE2\xB4\xA1"},       // GEORGIAN CAPITAL LETTER HE -> U+2D21
    {0x10C2, "\xE2\xB4\xA2"},       // GEORGIAN CAPITAL LETTER HIE -> U+2D22
    {0x10C3, "\xE2\xB4\xA3"},       // GEORGIAN CAPITAL LETTER WE -> U+2D23
    {0x10C4, "\xE2\xB4\xA4"},       // GEORGIAN CAPITAL LETTER HAR -> U+2D24
    {0x10C5, "\xE2\xB4\xA5"},       // GEORGIAN CAPITAL LETTER HOE -> U+2D25
    {0x115F, ""},                   // HANGUL CHOSEONG FILLER (ignored)
    {0x1160, ""},                   // HANGUL JUNGSEONG FILLER (ignored)
    {0x17B4, ""},                   // KHMER VOWEL INHERENT AQ (ignored)
    {0x17B5, ""},                   // KHMER VOWEL INHERENT AA (ignored)
    {0x180E, ""},                   // MONGOLIAN VOWEL SEPARATOR (ignored)
    {0x1E9E, "\xC3\x9F"},           // LATIN CAPITAL LETTER SHARP S -> U+00DF
    {0x2061, ""},                   // FUNCTION APPLICATION (ignored)
    {0x2062, ""},                   // INVISIBLE TIMES (ignored)
    {0x2063, ""},                   // INVISIBLE SEPARATOR (ignored)
    {0x206A, ""},                   // INHIBIT SYMMETRIC SWAPPING (ignored)
    {0x206B, ""},                   // ACTIVATE SYMMETRIC SWAPPING (ignored)
    {0x206C, ""},                   // INHIBIT ARABIC FORM SHAPING (ignored)
    {0x206D, ""},                   // ACTIVATE ARABIC FORM SHAPING (ignored)
    {0x206E, ""},                   // NATIONAL DIGIT SHAPES (ignored)
    {0x206F, ""},                   // NOMINAL DIGIT SHAPES (ignored)
    {0x2132, "\xE2\x85\x8E"},       // TURNED CAPITAL F -> U+214E
    {0x2183, "\xE2\x86\x84"},       // ROMAN NUMERAL REVERSED ONE HUNDRED -> U+2184
    {0x3164, ""},                   // HANGUL FILLER (ignored)
    {0xFFA0, ""},                   // HALFWIDTH HANGUL FILLER (ignored)
    {0x1D173, ""},                  // MUSICAL SYMBOL BEGIN BEAM (ignored)
    {0x1D174, ""},                  // MUSICAL SYMBOL END BEAM (ignored)
    {0x1D175, ""},                  // MUSICAL SYMBOL BEGIN TIE (ignored)
    {0x1D176, ""},                  // MUSICAL SYMBOL END TIE (ignored)
    {0x1D177, ""},                  // MUSICAL SYMBOL BEGIN SLUR (ignored)
    {0x1D178, ""},                  // MUSICAL SYMBOL END SLUR (ignored)
    {0x1D179, ""},                  // MUSICAL SYMBOL BEGIN PHRASE (ignored)
    {0x1D17A, ""},                  // MUSICAL SYMBOL END PHRASE (ignored)
    {0x2F868, "\xE3\x9B\xBC"},      // CJK COMPATIBILITY IDEOGRAPH-2F868 -> U+36FC
    {0x2F874, "\xE5\xBD\x93"},      // CJK COMPATIBILITY IDEOGRAPH-2F874 -> U+5F53
    {0x2F91F, "\xF0\xA4\x8E\xAB"},  // CJK COMPATIBILITY IDEOGRAPH-2F91F -> U+243AB
    {0x2F95F, "\xE7\xAB\xAE"},      // CJK COMPATIBILITY IDEOGRAPH-2F95F -> U+7AEE
    {0x2F9BF, "\xE4\x97\x97"},      // CJK COMPATIBILITY IDEOGRAPH-2F9BF -> U+45D7
}};

static_assert(std::is_sorted(kUpdates.begin(), kUpdates.end(),
                             [](const Update& a, const Update& b) {
                               return a.code_point < b.code_point;
                             }));

const Update* find_update(char32_t code_point) {
  const auto it = std::lower_bound(
      kUpdates.begin(), kUpdates.end(), code_point,
      [](const Update& update, char32_t value) { return update.code_point < value; });
  return it != kUpdates.end() && it->code_point == code_point ? &*it : nullptr;
}

}  // namespace

std::optional<std::string> apply_idna_updates(std::string_view domain) {
  std::optional<std::string> out;
  std::size_t i = 0;
  while (i < domain.size()) {
    const std::size_t start = i;
    if (static_cast<unsigned char>(domain[i]) < 0x80) {
      ++i;
      if (out) out->push_back(domain[start]);
      continue;
    }
    const Update* update = find_update(next_code_point(domain, i));
    if (update != nullptr) {
      if (!out) out.emplace(domain.substr(0, start));
      *out += update->replacement;
    } else if (out) {
      out->append(domain.substr(start, i - start));
    }
  }
  return out;
}

}  // namespace kivo::url::detail
