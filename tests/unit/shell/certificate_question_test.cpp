/*
 * Checks the text shown when a server's certificate is not trusted, and the memory limits set for
 * a page. Names taken from a certificate are chosen by whoever issued it, so plain_text strips
 * characters that could hide or reorder what the user reads, and elided shortens long text.
 * certificate_question has one wording for an unknown certificate and another for one that differs
 * from the certificate trusted before.
 */
#include "shell/rules/certificate_question.h"

#include <gtest/gtest.h>

#include "shell/rules/page_memory.h"
#include "shell/rules/plain_text.h"

namespace kivo::shell::rules {
namespace {

TEST(PlainText, DropsControlsAndTheMarksThatReorderText) {
  struct Case {
    std::string text;
    std::string plain;
  };
  // Characters are removed one at a time, not as whole terminal sequences: from ESC [2J only the
  // ESC byte goes and "[2J" stays as visible text. The line separator U+2028 is not in the removed
  // set.
  const Case cases[] = {
      {"CN=kivo.interno", "CN=kivo.interno"},
      {"CN=evil\u202Eelpmaxe.com", "CN=evilelpmaxe.com"},      // right-to-left override
      {"O=\u2067Banco\u2069 \u200F\u200E\u061C", "O=Banco "},  // isolates and marks
      {"O=\u202A\u202B\u202C\u202D", "O="},                    // embeddings and overrides
      {"CN=a\tb\nc\rd\x1b[2J\x7f", "CN=abcd[2J"},
      {"CN=a\u0085b\u009Fc", "CN=abc"},                            // C1 controls
      {"CN=España \u2014 Añoñuevo", "CN=España \u2014 Añoñuevo"},  // ordinary letters stay
      {"CN=\u2028", "CN=\u2028"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_text(c.text), c.plain) << c.text;
}

TEST(PlainText, ElidesInTheMiddleWithoutSplittingACharacter) {
  EXPECT_EQ(elided("corto", 10), "corto");
  const std::string long_text(50, 'x');
  const auto cut = elided(long_text, 20);
  // The limit counts bytes and includes the mark, which takes three bytes in UTF-8.
  EXPECT_LE(cut.size(), 20u);
  EXPECT_NE(cut.find("…"), std::string::npos);
  const std::string accents = "ñññññññññññññññññññññññññññññ";  // two bytes each
  // The text is longer than each of these limits, so the mark must appear every time. Taking even
  // and odd limits in turn makes the cut fall both between letters and inside one.
  for (std::size_t longest = 5; longest < 30; ++longest) {
    auto shown = elided(accents, longest);
    const auto mark = shown.find("…");
    ASSERT_NE(mark, std::string::npos) << longest;
    // With the mark gone, the head and tail are joined, and a letter split on either side would
    // show as an odd length or a wrong pair.
    shown.erase(mark, std::string_view("…").size());
    // What is left is whole letters only.
    ASSERT_EQ(shown.size() % 2, 0u) << longest;
    for (std::size_t i = 0; i < shown.size(); i += 2) EXPECT_EQ(shown.substr(i, 2), "ñ") << longest;
  }
}

TEST(CertificateQuestion, AChangedCertificateIsAskedWithBothFingerprints) {
  // The subject ends in a right-to-left override, which must not reach the message.
  const CertificateFacts facts{"CN=kivo.interno\u202E", "CN=CA", "01/01/2026 00:00 UTC",
                               "01/01/2027 00:00 UTC", "AB:CD"};
  const auto first = certificate_question("kivo.interno", facts, "");
  EXPECT_EQ(first.title, "Certificado no fiable");
  EXPECT_NE(first.message.find("«kivo.interno» presenta un certificado en el que este equipo no "
                               "confía"),
            std::string::npos);
  EXPECT_NE(first.message.find("Huella SHA-256: AB:CD"), std::string::npos);
  EXPECT_EQ(first.message.find("cambiado"), std::string::npos);

  const auto changed = certificate_question("kivo.interno", facts, "01:02");
  EXPECT_EQ(changed.title, "El certificado ha cambiado");
  // The line feed directly after the name shows that the override between them was removed.
  for (const char* part :
       {"distinto del que elegiste como de confianza", "Huella de confianza: 01:02",
        "Huella nueva: AB:CD", "Emitido para: CN=kivo.interno\n", "en lugar del anterior"}) {
    EXPECT_NE(changed.message.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(changed.message.find("\u202E"), std::string::npos);
}

// Sizes are in MiB. 24 GiB gives a quarter, 6 GiB; 2 GiB would give 512 MiB and is raised to 1024,
// as is a machine size of 0.
TEST(PageMemory, AQuarterOfTheMachineAndAtLeastAGibibyte) {
  const std::pair<std::uint64_t, std::uint64_t> rows[] = {
      {24 * 1024, 6 * 1024}, {8 * 1024, 2 * 1024}, {2 * 1024, 1024}, {0, 1024}};
  for (const auto& [machine, limit] : rows) {
    const auto limits = page_memory_limits(machine);
    EXPECT_EQ(limits.limit_mb, limit) << machine;
    // The engine ends the page at the limit, after it has tried to free what it can.
    EXPECT_GT(limits.kill, limits.strict);
    EXPECT_GT(limits.strict, limits.conservative);
    // A zero interval would leave no time between checks.
    EXPECT_GT(limits.poll_seconds, 0);
  }
}

}  // namespace
}  // namespace kivo::shell::rules
