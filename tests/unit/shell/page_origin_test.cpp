#include "shell/bridge/page_origin.h"

#include <gtest/gtest.h>

namespace kivo::shell::bridge {
namespace {

const std::optional<std::string> no_dev;
const std::optional<std::string> dev = std::string("http://localhost:1420/");

TEST(OriginOf, SplitsSchemeHostAndNonDefaultPort) {
  struct Case {
    const char* url;
    std::optional<rules::WebOrigin> origin;
  };
  const Case cases[] = {
      {"kivo://localhost/index.html", rules::WebOrigin{"kivo", "localhost", ""}},
      {"KIVO://LocalHost/", rules::WebOrigin{"kivo", "localhost", ""}},
      {"http://localhost:1420/", rules::WebOrigin{"http", "localhost", "1420"}},
      {"http://example.com:80/a", rules::WebOrigin{"http", "example.com", ""}},
      {"https://example.com:443", rules::WebOrigin{"https", "example.com", ""}},
      {"https://user:pw@example.com:8443/x?y#z", rules::WebOrigin{"https", "example.com", "8443"}},
      {"http://localhost:1420@evil.example/", rules::WebOrigin{"http", "evil.example", ""}},
      {"http://[::1]:8080/", rules::WebOrigin{"http", "[::1]", "8080"}},
      {"http://[::1]/", rules::WebOrigin{"http", "[::1]", ""}},
      {"about:blank", std::nullopt},
      {"data:text/html,hi", std::nullopt},
      {"http:///nohost", std::nullopt},
      {"http://host:12a/", std::nullopt},
      {"no scheme", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rules::origin_of(c.url), c.origin) << c.url;
}

TEST(IsOwnPage, OnlyTheAppSchemeOnLocalhostOrTheDevOrigin) {
  struct Case {
    const char* url;
    bool release;
    bool development;
  };
  const Case cases[] = {
      {"kivo://localhost/index.html", true, true},
      {"kivo://localhost", true, true},
      {"kivo://localhost:1/index.html", false, false},
      {"kivo://localhost.evil.example/", false, false},
      {"kivo://evil.example/", false, false},
      {"kivo:localhost/index.html", false, false},
      {"http://localhost:1420/index.html", false, true},
      {"http://localhost:1421/", false, false},
      {"https://localhost:1420/", false, false},
      {"http://127.0.0.1:1420/", false, false},
      {"http://localhost:1420@evil.example/", false, false},
      {"https://servidor.example/app", false, false},
      {"about:blank", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_own_page(c.url, no_dev), c.release) << c.url;
    EXPECT_EQ(is_own_page(c.url, dev), c.development) << c.url;
    EXPECT_EQ(classify_page(c.url, dev), c.development ? Origin::local : Origin::remote) << c.url;
  }
}

TEST(NavigationAllowed, OwnPagesAndTheBlankStartingPage) {
  EXPECT_TRUE(navigation_allowed("about:blank", no_dev));
  EXPECT_TRUE(navigation_allowed("kivo://localhost/other.html", no_dev));
  EXPECT_FALSE(navigation_allowed("about:srcdoc", no_dev));
  EXPECT_FALSE(navigation_allowed("data:text/html,<script>x</script>", no_dev));
  EXPECT_FALSE(navigation_allowed("javascript:alert(1)", no_dev));
  EXPECT_FALSE(navigation_allowed("http://127.0.0.1:8080/", no_dev));
  EXPECT_FALSE(navigation_allowed("http://localhost:1420/", no_dev));
  EXPECT_TRUE(navigation_allowed("http://localhost:1420/", dev));
}

TEST(PackagedPageUrl, UnderTheAppSchemeOrTheDevServer) {
  EXPECT_EQ(packaged_page_url("index.html", no_dev), "kivo://localhost/index.html");
  EXPECT_EQ(packaged_page_url("/index.html", no_dev), "kivo://localhost/index.html");
  EXPECT_EQ(packaged_page_url("index.html", dev), "http://localhost:1420/index.html");
  EXPECT_EQ(packaged_page_url("index.html", std::string("http://localhost:1420")),
            "http://localhost:1420/index.html");
}

}  // namespace
}  // namespace kivo::shell::bridge
