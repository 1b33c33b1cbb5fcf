#include "shell/rules/site_names.h"

#include <gtest/gtest.h>

namespace kivo::shell::rules {
namespace {

TEST(SiteNames, AForeignHostIsAnotherSiteThanTheHome) {
  struct Case {
    const char* home;
    const char* page;
    std::optional<std::string> host;
  };
  const char* home = "https://kivo.miempresa.example";
  const Case cases[] = {
      {home, "https://kivo.miempresa.example/informes", std::nullopt},
      // Another host of the same site is still home (a sign-in on login.miempresa.example).
      {home, "https://login.miempresa.example/", std::nullopt},
      {home, "https://idp.proveedor.example/entrar?x=1", "idp.proveedor.example"},
      {home, "http://kivo.miempresa.example/", "kivo.miempresa.example"},
      {home, "https://KIVO.otra.example:8443/", "kivo.otra.example"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:9090/", std::nullopt},
      {"http://127.0.0.1:8080", "http://localhost:8080/", "localhost"},
      // Nothing to name: no host, or no home.
      {home, "about:blank", std::nullopt},
      {home, "data:text/html,x", std::nullopt},
      {"", "https://otra.example/", std::nullopt},
      {home, "blob:https://otra.example/1234", "otra.example"},
  };
  for (const auto& c : cases) EXPECT_EQ(foreign_host(c.home, c.page), c.host) << c.page;
}

TEST(SiteNames, APopupNamesItsSiteBeforeItsTitle) {
  struct Case {
    const char* page;
    const char* opener;
    const char* title;
    const char* shown;
  };
  const Case cases[] = {
      {"https://kivo.miempresa.example/factura/7", "https://kivo.miempresa.example/", "Factura 7",
       "kivo.miempresa.example — Factura 7"},
      // An about:blank popup is its opener's, whatever it wrote: it cannot take our titles.
      {"about:blank", "http://127.0.0.1:8080/", "KIVO · Cambiar servidor",
       "127.0.0.1 — KIVO · Cambiar servidor"},
      {"about:blank", "http://127.0.0.1:8080/", "", "127.0.0.1"},
      {"", "https://kivo.miempresa.example/", "", "kivo.miempresa.example"},
      // Marks that reorder text, and controls, go; white space is one space.
      {"https://otra.example/", "", "\u202Eelpmaxe.ovik\u202C  Hola\n\tmundo ",
       "otra.example — elpmaxe.ovik Hola mundo"},
      {"https://otra.example/", "", "a\xFF\xFE b\x01", "otra.example — a b"},
      {"about:blank", "about:blank", "Sin sitio", "Sin sitio"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(popup_title(c.page, c.opener, c.title), c.shown) << c.page << " " << c.title;
  }
}

TEST(SiteNames, ADialogOfAnotherSiteSaysWhoSpeaks) {
  EXPECT_EQ(site_says("127.0.0.1"), "127.0.0.1 dice");
  EXPECT_EQ(plain_line("\u2066Hola\u2069\u00A0\u00A0 mundo\u200F"), "Hola mundo");
  EXPECT_EQ(plain_line(" \r\n "), "");
}

}  // namespace
}  // namespace kivo::shell::rules
