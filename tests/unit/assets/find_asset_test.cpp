/*
 * Checks how a request path is matched to an entry of an asset table. Small tables made here stand
 * in for the packaged one, so each rule has a row that shows it. A path that matches nothing falls
 * back to the index page, and only a table without that page yields null.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "shell/bridge/assets.h"

namespace kivo::shell::bridge {
namespace {

// The data spans stay empty because these lookups compare keys only. Both "/page.html" and
// "/page/index.html" are present so that "/page" has two candidates and shows which one wins.
constexpr std::array<Asset, 7> table = {{
    {"/index.html", "text/html", {}},
    {"/assets/app.js", "text/javascript", {}},
    {"/kivo-logo.png", "image/png", {}},
    {"/about.html", "text/html", {}},
    {"/docs/index.html", "text/html", {}},
    {"/page.html", "text/html", {}},
    {"/page/index.html", "text/html", {}},
}};

struct Lookup {
  std::string_view path;
  std::string_view key;
};

TEST(FindAsset, FollowsTheLookupRules) {
  const Lookup cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index.html/", "/index.html"},
      {"/assets/app.js", "/assets/app.js"},
      {"assets/app.js", "/assets/app.js"},
      {"/kivo-logo.png/", "/kivo-logo.png"},
      {"/about", "/about.html"},
      {"about/", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/page", "/page.html"},  // ".html" is tried before "/index.html"
      {"/index", "/index.html"},
      // Everything else is the index page, never an error.
      {"/assets", "/index.html"},
      {"/assets/", "/index.html"},
      {"/ASSETS/app.js", "/index.html"},
      {"/no/such/page", "/index.html"},
      {"//", "/index.html"},
      {"/about.html.html", "/index.html"},
  };
  for (const auto& [path, key] : cases) {
    const Asset* asset = find_asset(table, path);
    // A null result has to end the test here, since the next line dereferences it.
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_EQ(asset->key, key) << "path: \"" << path << '"';
  }
}

// The fallback is itself an entry of the table, so without it a miss has nothing to return, while
// an exact key is still found.
TEST(FindAsset, FindsNothingWithoutAnIndexPage) {
  const std::array<Asset, 1> no_index = {{{"/assets/app.js", "text/javascript", {}}}};
  EXPECT_EQ(find_asset(no_index, ""), nullptr);
  EXPECT_EQ(find_asset(no_index, "/missing"), nullptr);
  EXPECT_NE(find_asset(no_index, "/assets/app.js"), nullptr);
  EXPECT_FALSE(serve_asset(no_index, "/").has_value());
}

}  // namespace
}  // namespace kivo::shell::bridge
