#include "shell/rules/load_error.h"

#include <gtest/gtest.h>

#include "shell/rules/error_page.h"
#include "shell/rules/navigation_script.h"

namespace kivo::shell::rules {
namespace {

TEST(LoadError, KindsFromTheEnginesDomainsAndCodes) {
  using K = LoadErrorKind;
  struct Case {
    const char* domain;
    int code;
    std::optional<K> kind;
  };
  const Case cases[] = {
      {"g-resolver-error-quark", 0, K::name_not_found},
      {"g-io-error-quark", 39, K::unreachable},  // refused
      {"g-io-error-quark", 37, K::unreachable},  // no route
      {"g-io-error-quark", 24, K::timed_out},
      {"g-tls-error-quark", 1, K::not_https},  // handshake against a plain HTTP server
      {"g-tls-error-quark", 2, K::certificate},
      // A server that wants a client certificate is no plain HTTP server.
      {"g-tls-error-quark", 5, K::client_certificate},
      {"NSURLErrorDomain", -1205, K::client_certificate},
      {"NSURLErrorDomain", -1206, K::client_certificate},
      {"g-io-error-quark", 19, std::nullopt},     // cancelled: another load took over
      {"WebKitNetworkError", 302, std::nullopt},  // cancelled
      {"WebKitPolicyError", 102, std::nullopt},   // handed to a download, or refused by us
      {"WebKitPolicyError", 103, K::other},       // a restricted port is a real failure
      {"NSURLErrorDomain", -1003, K::name_not_found},
      {"NSURLErrorDomain", -1004, K::unreachable},
      {"NSURLErrorDomain", -1001, K::timed_out},
      {"NSURLErrorDomain", -1202, K::certificate},
      {"NSURLErrorDomain", -1200, K::not_https},
      {"NSURLErrorDomain", -999, std::nullopt},
      {"g-io-error-quark", 1, K::other},
      {"some-other-domain", 39, K::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_load_error({c.domain, c.code, "x"}), c.kind) << c.domain << " " << c.code;
  }
}

TEST(LoadError, RetriesBackOffFromTwoSecondsToAMinute) {
  const int expected[] = {2, 4, 8, 16, 32, 60, 60, 60};
  for (int attempt = 0; attempt < 8; ++attempt) {
    EXPECT_EQ(retry_delay(attempt).count(), expected[attempt]) << attempt;
  }
  EXPECT_EQ(retry_delay(1000).count(), 60);
  EXPECT_TRUE(worth_retrying(LoadErrorKind::unreachable));
  EXPECT_FALSE(worth_retrying(LoadErrorKind::certificate));
  EXPECT_FALSE(worth_retrying(LoadErrorKind::not_https));
  EXPECT_FALSE(worth_retrying(LoadErrorKind::client_certificate));
}

TEST(NavigationScript, RecognisesExactlyTheProgramsTwoScripts) {
  using Kind = NavigationIntent::Kind;
  EXPECT_EQ(navigation_intent("window.location.reload()"), NavigationIntent{});
  EXPECT_EQ(navigation_intent("window.location.reload();"), NavigationIntent{});
  EXPECT_EQ(navigation_intent("window.location.replace(\"https://a.example/x\");"),
            (NavigationIntent{Kind::replace, "https://a.example/x"}));
  EXPECT_EQ(navigation_intent(R"(window.location.replace("https://a.example/\"q\"\\");)"),
            (NavigationIntent{Kind::replace, R"(https://a.example/"q"\)"}));
  for (const char* other :
       {"alert(\"hola\");", "window.location.replace(1);", "window.location.replace(\"a\")+1;",
        "window.location.reload(); alert(1)", "window.location.replace(\"a\"", ""}) {
    EXPECT_EQ(navigation_intent(other), std::nullopt) << other;
  }
}

TEST(ErrorPage, SaysWhatHappenedAndEscapesWhatItQuotes) {
  const std::string hostile = "http://a.example/<script>alert(1)</script>\"'&";
  const auto html = error_page_html({.kind = LoadErrorKind::unreachable, .address = hostile}, {});
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("http://a.example/&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;"),
            std::string::npos);
  EXPECT_NE(html.find("<title>No se puede conectar con el servidor</title>"), std::string::npos);
  EXPECT_NE(html.find("<strong>a.example</strong>"), std::string::npos);
  EXPECT_NE(html.find(">Reintentar</a>"), std::string::npos);

  // Only web addresses get a retry link: the page must not link to anything else.
  const auto odd = error_page_html({.kind = LoadErrorKind::other, .address = "javascript:x"}, {});
  EXPECT_EQ(odd.find("Reintentar"), std::string::npos);
}

TEST(ErrorPage, CertificateFactsAndTheWayOn) {
  const CertificateFacts facts{"CN=kivo.interno", "CN=CA de Ejemplo", "01/01/2026 00:00 UTC",
                               "01/01/2027 00:00 UTC", "AB:CD"};
  const auto html = error_page_html({.kind = LoadErrorKind::certificate,
                                     .address = "https://kivo.interno/",
                                     .certificate = facts,
                                     .continue_link = "kivo-error:certificado/123"},
                                    {});
  for (const char* part : {"CN=kivo.interno", "CN=CA de Ejemplo", "01/01/2027 00:00 UTC", "AB:CD",
                           "href=\"kivo-error:certificado/123\"", "Ver certificado y continuar",
                           "Conexión no segura"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(html.find("volverá a intentarlo"), std::string::npos);
}

TEST(ErrorPage, AClientCertificateIsNoMatterOfHttps) {
  const auto html = error_page_html(
      {.kind = LoadErrorKind::client_certificate, .address = "https://kivo.interno:8443/"}, {});
  for (const char* part :
       {"<title>El servidor pide un certificado</title>", "<strong>kivo.interno</strong>",
        "certificado de cliente", ">Reintentar</a>"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(html.find("HTTPS"), std::string::npos);
}

TEST(ErrorPage, CarriesItsFacesInline) {
  const auto html =
      error_page_html({.kind = LoadErrorKind::timed_out, .address = "https://a.b"},
                      {.archivo = "abc", .instrument_serif = "", .inter = "ab", .sora = "a"});
  EXPECT_NE(html.find("font-family:'Archivo'"), std::string::npos);
  EXPECT_NE(html.find("base64,YWJj)"), std::string::npos);
  EXPECT_NE(html.find("base64,YWI=)"), std::string::npos);
  EXPECT_NE(html.find("base64,YQ==)"), std::string::npos);
  EXPECT_EQ(html.find("font-family:'Instrument Serif';"), std::string::npos);
}

}  // namespace
}  // namespace kivo::shell::rules
