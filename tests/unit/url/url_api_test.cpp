// What the web-platform-tests data does not cover: our error texts, origins of blob: and file:
// URLs, and text that is not well-formed UTF-8.
#include <gtest/gtest.h>

#include "url/url.h"

namespace {

using kivo::url::parse;

TEST(UrlErrors, AreShortSpanishReasons) {
  const auto opaque_base = parse("mailto:alguien@example.org");
  ASSERT_TRUE(opaque_base.has_value());
  const struct {
    const char* input;
    const kivo::url::Url* base;
    const char* reason;
  } cases[] = {
      {"servidor.example", nullptr, "falta el esquema"},
      {"/panel", nullptr, "falta el esquema"},
      {"panel", &*opaque_base, "la URL base no admite direcciones relativas"},
      {"http://", nullptr, "falta el host"},
      {"http://usuario@/", nullptr, "falta el host"},
      {"http://servidor.example:99999/", nullptr, "puerto no válido"},
      {"http://servidor.example:8o/", nullptr, "puerto no válido"},
      {"http://servidor .example/", nullptr, "host no válido"},
      {"http://xn--a.ß/", nullptr, "host no válido"},
      {"http://1.2.3.256/", nullptr, "dirección IPv4 no válida"},
      {"http://[1:2::3::4]/", nullptr, "dirección IPv6 no válida"},
  };
  for (const auto& c : cases) {
    const auto url = parse(c.input, c.base);
    // The message reads href() only when the parse succeeded, and the assertion then ends the
    // test, so error() below is read only on a failure.
    ASSERT_FALSE(url.has_value()) << c.input << " parsed as " << url->href();
    EXPECT_EQ(url.error(), c.reason) << c.input;
  }
}

// An inner http or https URL lends its origin, with a default port such as 80 dropped. An inner
// file, ws or nested blob URL gives "null".
TEST(UrlOrigin, BlobTakesTheOriginOfTheWrappedHttpUrl) {
  const struct {
    const char* input;
    const char* origin;
  } cases[] = {
      {"blob:https://servidor.example:8443/id", "https://servidor.example:8443"},
      {"blob:http://servidor.example:80/id", "http://servidor.example"},
      {"blob:file:///tmp/id", "null"},
      {"blob:ws://servidor.example/id", "null"},
      {"blob:blob:https://servidor.example/id", "null"},
      {"blob:no-es-una-url", "null"},
      {"file:///tmp/archivo", "null"},
      {"file://servidor/compartido", "null"},
      {"wss://servidor.example:443/", "wss://servidor.example"},
      {"ftp://servidor.example:21/", "ftp://servidor.example"},
      {"sc://servidor.example/", "null"},
  };
  for (const auto& c : cases) {
    const auto url = parse(c.input);
    // A "null" origin is not a parse failure: even "blob:no-es-una-url" must parse.
    ASSERT_TRUE(url.has_value()) << c.input;
    EXPECT_EQ(url->origin(), c.origin) << c.input;
  }
}

TEST(UrlInput, IllFormedUtf8ReadsAsReplacementCharacters) {
  // Bytes are decoded before tabs are dropped, so the tab splits the sequence for good.
  const auto url = parse("http://servidor.example/\xe2\t\x82\xac?\xff#\xc0\xaf");
  ASSERT_TRUE(url.has_value());
  // \xe2, \x82 and \xac each become one U+FFFD. Dropping the tab first would join them into a euro
  // sign, "/%E2%82%AC".
  EXPECT_EQ(url->pathname(), "/%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  EXPECT_EQ(url->search(), "?%EF%BF%BD");
  EXPECT_EQ(url->hash(), "#%EF%BF%BD%EF%BF%BD");
  // The serialised form must be stable: parsing it again changes nothing.
  EXPECT_EQ(parse(url->href())->href(), url->href());
}

// The raw byte is repaired to U+FFFD before host parsing, while %ff becomes a raw byte only when
// the host is percent-decoded. Both routes must end in refusal.
TEST(UrlInput, IllFormedUtf8InAHostIsRefused) {
  EXPECT_FALSE(parse("http://servidor\xff.example/").has_value());
  EXPECT_FALSE(parse("http://servidor%ff.example/").has_value());
  // A non-special URL keeps its opaque host percent-encoded instead.
  const auto opaque = parse("sc://servidor\xff.example/");
  ASSERT_TRUE(opaque.has_value());
  EXPECT_EQ(opaque->hostname(), "servidor%EF%BF%BD.example");
}

TEST(UrlAccessors, SchemeIsLowerCaseWithoutColon) {
  const auto url = parse("HTTPS://Servidor.Example:8443/Panel?a#b");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->protocol(), "https:");
  EXPECT_TRUE(url->is_special());
  EXPECT_FALSE(url->has_opaque_path());
  EXPECT_TRUE(parse("mailto:x@y")->has_opaque_path());
}

TEST(UrlBase, ParsedUrlsAreIndependentValues) {
  auto base = parse("https://servidor.example/a/b?c");
  ASSERT_TRUE(base.has_value());
  const kivo::url::Url copy = *base;
  // Overwriting the source shows that the copy keeps its own data.
  base = parse("file:///x");
  const auto resolved = parse("../d", &copy);
  ASSERT_TRUE(resolved.has_value());
  // Against /a/b, "../d" drops b, then a, and the base's query is not inherited.
  EXPECT_EQ(resolved->href(), "https://servidor.example/d");
}

}  // namespace
