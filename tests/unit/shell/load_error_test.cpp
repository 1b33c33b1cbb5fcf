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
    const char* message;
    std::optional<K> kind;
  };
  const Case cases[] = {
      {"g-resolver-error-quark", 0, "x", K::name_not_found},
      {"g-io-error-quark", 39, "x", K::unreachable},  // refused
      {"g-io-error-quark", 37, "x", K::unreachable},  // no route
      {"g-io-error-quark", 24, "x", K::timed_out},
      {"g-io-error-quark", 44, "Connection reset by peer", K::connection_lost},
      {"g-io-error-quark", 40, "x", K::proxy},
      {"g-io-error-quark", 42, "x", K::proxy},      // the proxy wants a password
      {"g-tls-error-quark", 1, "x", K::not_https},  // handshake against a plain HTTP server
      {"g-tls-error-quark", 3, "Peer failed to perform TLS handshake", K::not_https},
      // A reset during the handshake is reported as "not TLS": a connection failure all the same,
      // in C's words and in Spanish ones.
      {"g-tls-error-quark", 3, "Connection reset by peer", K::connection_lost},
      {"g-tls-error-quark", 3,
       "Error al leer datos del socket: Conexión reinicializada por la "
       "máquina remota",
       K::connection_lost},
      {"g-tls-error-quark", 3, "Error sending data: Broken pipe", K::connection_lost},
      {"g-tls-error-quark", 2, "x", K::certificate},
      {"g-tls-error-quark", 6, "x", K::connection_lost},  // closed in the middle
      // A server that wants a client certificate is no plain HTTP server.
      {"g-tls-error-quark", 5, "x", K::client_certificate},
      {"NSURLErrorDomain", -1205, "x", K::client_certificate},
      {"NSURLErrorDomain", -1206, "x", K::client_certificate},
      {"soup-session-error-quark", 2, "x", K::too_many_redirects},
      {"soup-session-error-quark", 0, "x", K::bad_response},  // not HTTP
      // WebKit's own redirect limit, with no domain and no code.
      {"", 0, "Load cannot follow more than 20 redirections", K::too_many_redirects},
      {"", 0, "Cross-origin redirection to http://a.example/ denied", K::other},
      {"WebKitPolicyError", 100, "x", K::cannot_show},
      {"g-io-error-quark", 19, "x", std::nullopt},     // cancelled: another load took over
      {"WebKitNetworkError", 302, "x", std::nullopt},  // cancelled
      {"WebKitPolicyError", 102, "x", std::nullopt},   // handed to a download, or refused by us
      {"WebKitPolicyError", 103, "x", K::other},       // a restricted port is a real failure
      {"NSURLErrorDomain", -1003, "x", K::name_not_found},
      {"NSURLErrorDomain", -1004, "x", K::unreachable},
      {"NSURLErrorDomain", -1005, "x", K::connection_lost},
      {"NSURLErrorDomain", -1007, "x", K::too_many_redirects},
      {"NSURLErrorDomain", -1001, "x", K::timed_out},
      {"NSURLErrorDomain", -1202, "x", K::certificate},
      {"NSURLErrorDomain", -1200, "x", K::not_https},
      {"NSURLErrorDomain", -999, "x", std::nullopt},
      {"g-io-error-quark", 1, "x", K::other},
      {"some-other-domain", 39, "Connection reset by peer", K::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_load_error({c.domain, c.code, c.message}), c.kind)
        << c.domain << " " << c.code << " " << c.message;
  }
  // The engine side knows the system's own words for a reset in any language.
  EXPECT_EQ(classify_load_error({"g-tls-error-quark", 3, "Verbindung zurückgesetzt", true}),
            K::connection_lost);
}

TEST(LoadError, EveryKindHasItsOwnSpanishTitle) {
  using K = LoadErrorKind;
  const std::pair<K, const char*> titles[] = {
      {K::name_not_found, "No se encuentra el servidor"},
      {K::unreachable, "No se puede conectar con el servidor"},
      {K::connection_lost, "Se cortó la conexión con el servidor"},
      {K::timed_out, "El servidor tarda demasiado"},
      {K::too_many_redirects, "El servidor redirige sin fin"},
      {K::bad_response, "Respuesta no válida del servidor"},
      {K::cannot_show, "No se puede mostrar la respuesta"},
      {K::proxy, "No se puede conectar a través del proxy"},
      {K::certificate, "Certificado no fiable"},
      {K::not_https, "El servidor no usa HTTPS"},
      {K::client_certificate, "El servidor pide un certificado"},
      {K::page_crashed, "La página dejó de funcionar"},
      {K::other, "No se pudo cargar la página"},
  };
  for (const auto& [kind, title] : titles) EXPECT_EQ(error_title(kind), title);
}

TEST(LoadError, RetriesBackOffFromTwoSecondsToAMinute) {
  const int expected[] = {2, 4, 8, 16, 32, 60, 60, 60};
  for (int attempt = 0; attempt < 8; ++attempt) {
    EXPECT_EQ(retry_delay(attempt).count(), expected[attempt]) << attempt;
  }
  EXPECT_EQ(retry_delay(1000).count(), 60);
  using K = LoadErrorKind;
  for (const K kind : {K::unreachable, K::connection_lost, K::timed_out, K::too_many_redirects,
                       K::name_not_found, K::other}) {
    EXPECT_TRUE(worth_retrying(kind)) << static_cast<int>(kind);
  }
  for (const K kind :
       {K::certificate, K::not_https, K::client_certificate, K::page_crashed, K::cannot_show}) {
    EXPECT_FALSE(worth_retrying(kind)) << static_cast<int>(kind);
  }
  // Only where no connection could be made does a bare connection tell that the server is back.
  EXPECT_TRUE(worth_probing(K::unreachable));
  EXPECT_TRUE(worth_probing(K::name_not_found));
  EXPECT_FALSE(worth_probing(K::timed_out));
  EXPECT_FALSE(worth_probing(K::connection_lost));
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
  EXPECT_EQ(html.find(">Reintentar</a>"), std::string::npos) << "no retry without its link";

  // Only web addresses get a retry link: the page must not link to anything else.
  const auto odd = error_page_html(
      {.kind = LoadErrorKind::other, .address = "javascript:x", .retry_link = "kivo-error:r/1"},
      {});
  EXPECT_EQ(odd.find("Reintentar"), std::string::npos);
}

TEST(ErrorPage, RetriesThroughItsOwnLinkFromTheAddressTheLoadStartedFrom) {
  const auto html = error_page_html({.kind = LoadErrorKind::too_many_redirects,
                                     .address = "https://kivo.example/inicio",
                                     .failed_at = "https://kivo.example/bucle?n=20",
                                     .detail = "Load cannot follow more than 20 redirections",
                                     .retry_link = "kivo-error:reintentar/42",
                                     .retrying = true},
                                    {});
  EXPECT_NE(html.find("id=\"reintentar\" href=\"kivo-error:reintentar/42\">Reintentar</a>"),
            std::string::npos);
  EXPECT_NE(html.find("<p class=\"address\">https://kivo.example/inicio</p>"), std::string::npos);
  EXPECT_NE(html.find("Falló en https://kivo.example/bucle?n=20"), std::string::npos);
  // A known failure says it in Spanish only; the engine's English never shows.
  EXPECT_EQ(html.find("Load cannot"), std::string::npos);
  EXPECT_NE(html.find("El servidor <em>redirige sin fin.</em>"), std::string::npos);
}

TEST(ErrorPage, TheEnginesWordsOnlyAsATechnicalDetailOfAnUnknownFailure) {
  const auto html = error_page_html({.kind = LoadErrorKind::other,
                                     .address = "https://kivo.example/",
                                     .detail = "Something <odd> happened"},
                                    {});
  EXPECT_NE(html.find("No se pudo <em>cargar la página.</em>"), std::string::npos);
  EXPECT_NE(html.find("<p class=\"detail\">Detalle técnico: Something &lt;odd&gt; happened</p>"),
            std::string::npos);
}

TEST(ErrorPage, ShownAddressesLoseTheirUserinfoAndTheirLength) {
  struct Case {
    std::string address;
    std::string shown;
  };
  const std::string long_path(100000, 'a');
  const Case cases[] = {
      {"https://www.banco.example:443@127.0.0.1/entrar", "https://127.0.0.1/entrar"},
      {"http://ana:secreto@kivo.example:8080/a@b?c=@", "http://kivo.example:8080/a@b?c=@"},
      {"https://kivo.example/a@b", "https://kivo.example/a@b"},
      {"https://kivo.example/\u202Egnp.exe", "https://kivo.example/gnp.exe"},
      {"kivo.example/sin-esquema", "kivo.example/sin-esquema"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_address(c.address), c.shown) << c.address;

  const auto shown = shown_address("https://kivo.example/" + long_path + "/fin");
  EXPECT_LE(shown.size(), 200u);
  EXPECT_TRUE(shown.starts_with("https://kivo.example/aaa")) << shown;
  EXPECT_TRUE(shown.ends_with("aa/fin")) << shown;
  EXPECT_NE(shown.find("…"), std::string::npos);

  const auto html = error_page_html(
      {.kind = LoadErrorKind::unreachable, .address = "https://www.banco.example:443@127.0.0.1/"},
      {});
  EXPECT_EQ(html.find("banco"), std::string::npos) << "the user name reaches the page";
  EXPECT_NE(html.find("<strong>127.0.0.1</strong>"), std::string::npos);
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
  EXPECT_EQ(html.find("ha cambiado"), std::string::npos);
}

TEST(ErrorPage, ACertificateThatChangedSaysSoWithBothFingerprints) {
  const CertificateFacts facts{"CN=kivo.interno\u202E", "CN=CA\x1b[2J", "01/01/2026 00:00 UTC",
                               "01/01/2027 00:00 UTC", "AB:CD"};
  const auto html = error_page_html({.kind = LoadErrorKind::certificate,
                                     .address = "https://kivo.interno/",
                                     .certificate = facts,
                                     .trusted_sha256 = "01:02",
                                     .continue_link = "kivo-error:certificado/1"},
                                    {});
  for (const char* part :
       {"<title>El certificado ha cambiado</title>", "Huella de confianza", "01:02", "Huella nueva",
        "AB:CD", "<dd>CN=kivo.interno</dd>", "<dd>CN=CA[2J</dd>"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
}

TEST(ErrorPage, AClientCertificateIsNoMatterOfHttps) {
  const auto html = error_page_html({.kind = LoadErrorKind::client_certificate,
                                     .address = "https://kivo.interno:8443/",
                                     .retry_link = "kivo-error:reintentar/7"},
                                    {});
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
