#include "shell/rules/preferred_languages.h"

#include <gtest/gtest.h>

namespace kivo::shell::rules {
namespace {

TEST(PreferredLanguages, TheDesktopsLanguagesInOrderElseSpanish) {
  using List = std::vector<std::string>;
  struct Case {
    const char* name;
    List locale_names;  // as GLib lists them
    List tags;
  };
  const Case cases[] = {
      {"spanish desktop", {"es_ES.UTF-8", "es_ES", "es.UTF-8", "es", "C"}, {"es-ES", "es"}},
      {"LANGUAGE with two",
       {"pt_BR", "pt", "en_GB.utf8", "en_GB", "en", "C"},
       {"pt-BR", "pt", "en-GB", "en"}},
      {"modifier and codeset",
       {"ca_ES.UTF-8@valencia", "ca_ES@valencia", "ca", "C"},
       {"ca-ES", "ca"}},
      {"C only", {"C"}, {"es"}},
      {"C.UTF-8 and POSIX", {"C.UTF-8", "C.utf8", "POSIX", "C"}, {"es"}},
      {"nothing", {}, {"es"}},
      {"three-letter language", {"ast_ES.UTF-8", "ast"}, {"ast-ES", "ast"}},
      {"no language", {"1234", "_ES", "e", "es_ESP", "es-ES"}, {"es"}},
      {"case", {"DE_de"}, {"de-DE"}},
      {"repeats kept once", {"fr_FR", "fr", "fr_FR.UTF-8", "fr"}, {"fr-FR", "fr"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preferred_languages(c.locale_names), c.tags) << c.name;
  }
}

}  // namespace
}  // namespace kivo::shell::rules
