// The real table built from web/dist: every file is packed, served with its type and restored
// byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "config/identity.h"
#include "config/pack/digest.h"
#include "config/packaged_assets.h"
#include "shell/bridge/assets.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// The directory is set at build time and has to hold the same build output that the table was
// packed from.
const fs::path frontend = KIVO_FRONTEND_DIR;

// Binary mode keeps the bytes unchanged on Windows too. A failed open is recorded but does not
// stop the test, and the result is then an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Maps each file below the build directory to the key it should have in the table: its relative
// path with forward slashes and a leading slash, so assets/app.js becomes "/assets/app.js".
// Directories themselves are skipped.
std::map<std::string, fs::path> built_files() {
  std::map<std::string, fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(frontend)) {
    if (entry.is_regular_file()) {
      files.emplace("/" + entry.path().lexically_relative(frontend).generic_string(), entry.path());
    }
  }
  return files;
}

// States the expected types separately from the table. A file with a new extension gets "unknown",
// which fails the comparison until its type is added here.
std::string type_of(const std::string& key) {
  const std::string extension = fs::path(key).extension().string();
  if (extension == ".html") return "text/html";
  if (extension == ".js") return "text/javascript";
  if (extension == ".css") return "text/css";
  if (extension == ".png") return "image/png";
  if (extension == ".woff2") return "font/woff2";
  return "unknown";
}

TEST(PackagedAssets, HoldTheEightFilesOfThePage) {
  std::set<std::string> keys;
  for (const shell::Asset& asset : config::packaged_assets()) keys.emplace(asset.key);
  std::set<std::string> files;
  for (const auto& [key, path] : built_files()) files.insert(key);
  // Comparing whole sets catches both a built file that was not packed and a packed key with no
  // built file.
  EXPECT_EQ(keys, files);

  const std::vector<std::string> patterns = {
      "/index.html",
      "/assets/index-[A-Za-z0-9_-]+\\.js",
      "/assets/index-[A-Za-z0-9_-]+\\.css",
      "/kivo-logo.png",
      "/fonts/archivo-latin-normal\\.woff2",
      "/fonts/instrumentserif-latin-italic\\.woff2",
      "/fonts/inter-latin-normal\\.woff2",
      "/fonts/sora-latin-normal\\.woff2",
  };
  // With equal counts and exactly one match for each pattern, no key is left over. The patterns
  // for script and style sheet leave the middle of the name open, because it may change between
  // builds.
  ASSERT_EQ(keys.size(), patterns.size());
  for (const auto& pattern : patterns) {
    EXPECT_EQ(std::ranges::count_if(keys,
                                    [&](const std::string& key) {
                                      return std::regex_match(key, std::regex(pattern));
                                    }),
              1)
        << pattern;
  }
}

TEST(PackagedAssets, EveryKeyServesTheBuiltFile) {
  for (const auto& [key, path] : built_files()) {
    auto served = shell::bridge::serve_asset(config::packaged_assets(), key);
    // The message is evaluated only when the assertion fails, which is the only time error() may
    // be read.
    ASSERT_TRUE(served.has_value()) << key << ": " << served.error();
    EXPECT_EQ(served->content_type, type_of(key)) << key;
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole files, some of them
    // binary.
    EXPECT_TRUE(served->body == read_file(path)) << key << " differs from the built file";
  }
}

TEST(PackagedAssets, TheDocumentNamesPackagedFiles) {
  auto index = shell::bridge::serve_asset(config::packaged_assets(), "index.html");
  ASSERT_TRUE(index.has_value());
  // Captures only references that start with a slash, so absolute URLs and fragments are passed
  // over. The raw string needs its own delimiter because the pattern contains a parenthesis
  // followed by a quote.
  const std::regex reference(R"re((?:src|href)="(/[^"]*)")re");
  int references = 0;
  // The iterator points into the body, so the served page must stay alive and unchanged during the
  // loop.
  for (auto it = std::sregex_iterator(index->body.begin(), index->body.end(), reference);
       it != std::sregex_iterator(); ++it, ++references) {
    const std::string path = (*it)[1].str();
    const shell::Asset* asset = shell::bridge::find_asset(config::packaged_assets(), path);
    ASSERT_NE(asset, nullptr);
    // A non-null result proves little, because an unknown path finds the index page. Only an equal
    // key shows that the named file itself is in the table.
    EXPECT_EQ(asset->key, path) << "the document names a file that is not packaged";
  }
  // Also keeps the test from passing when the expression matches nothing and the loop never runs.
  EXPECT_EQ(references, 3);  // script, style sheet, logo
}

// The packaged page and the application's identity show the version of project(), the one place
// where it is written.
TEST(PackagedAssets, TheDocumentShowsTheApplicationsVersion) {
  const std::string version = config::package_info().version;
  EXPECT_EQ(version, KIVO_PROJECT_VERSION);
  auto index = shell::bridge::serve_asset(config::packaged_assets(), "index.html");
  ASSERT_TRUE(index.has_value());
  EXPECT_NE(index->body.find("<span class=\"brand-version\">V" + version + "</span>"),
            std::string::npos);
  EXPECT_NE(
      index->body.find("<footer class=\"foot\">KIVO Desktop V" + version + " · 2026</footer>"),
      std::string::npos);
  // The placeholder must have been replaced everywhere, not just in the two places checked above.
  EXPECT_EQ(index->body.find("%KIVO_VERSION%"), std::string::npos);
}

TEST(PackagedAssets, UnknownPathsServeTheConnectionPage) {
  // The fallback must deliver the page unchanged and as HTML, even for a path that ends in another
  // type's extension such as ".woff2".
  const std::string page = read_file(frontend / "index.html");
  for (const char* path : {"", "/", "/settings", "/assets/", "/fonts/missing.woff2", "/a/b/c"}) {
    auto served = shell::bridge::serve_asset(config::packaged_assets(), path);
    ASSERT_TRUE(served.has_value()) << path;
    EXPECT_EQ(served->content_type, "text/html") << path;
    EXPECT_TRUE(served->body == page) << path;
  }
}

TEST(PackagedAssets, DamagedDataIsAnError) {
  const shell::Asset* real = shell::bridge::find_asset(config::packaged_assets(), "/index.html");
  ASSERT_NE(real, nullptr);
  // This copy and the array below own bytes that the spans in the list only borrow, so both have
  // to outlive the loop.
  std::vector<std::uint8_t> with_tail(real->brotli.begin(), real->brotli.end());
  with_tail.push_back(0);
  const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};

  const std::vector<std::span<const std::uint8_t>> damaged = {
      real->brotli.first(real->brotli.size() / 2),  // cut short
      with_tail,                                    // bytes after the end of the stream
      garbage,
  };
  for (const auto& data : damaged) {
    // The table holds the very key that is requested, so the lookup succeeds and the error can
    // come only from unpacking the data.
    const shell::Asset table[] = {{"/index.html", "text/html", data}};
    EXPECT_FALSE(shell::bridge::serve_asset(table, "/index.html").has_value()) << data.size();
  }
}

// There is one hash for the page, so this holds only while the build has a single script; a second
// would have to match the same value. The test of the eight files ensures that there is one to
// check.
TEST(PackagedAssets, ScriptHashIsTheCspSourceOfThePageScript) {
  for (const auto& [key, path] : built_files()) {
    if (type_of(key) != "text/javascript") continue;
    const std::string script = read_file(path);
    EXPECT_EQ(config::script_csp_hash(),
              pack::csp_hash_source(
                  {reinterpret_cast<const std::uint8_t*>(script.data()), script.size()}));
  }
}

TEST(PackagedAssets, WindowIconIsTheMarkIn32x32Rgba) {
  const shell::Image icon = config::window_icon();
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  // Four bytes for each pixel: 32 * 32 * 4 = 4096. The sizes are asserted first because the pixel
  // lookup below relies on them.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Rows follow one another from the top without padding, so pixel (8, 16) starts at byte (16 * 32
  // + 8) * 4 = 2080. The four bytes are red, green, blue and alpha.
  auto pixel = [&](int x, int y) {
    return icon.rgba.subspan(static_cast<std::size_t>(y * 32 + x) * 4, 4);
  };
  EXPECT_EQ(pixel(0, 0)[3], 0) << "the corner is transparent";
  // The middle of the mark's upright stroke: opaque and close to #ff6b3d.
  const auto mark = pixel(8, 16);
  EXPECT_EQ(mark[3], 255);
  // The tolerance of 8 allows for small colour shifts: green 0x6b is 107, so 99 to 115 passes.
  EXPECT_NEAR(mark[0], 0xff, 8);
  EXPECT_NEAR(mark[1], 0x6b, 8);
  EXPECT_NEAR(mark[2], 0x3d, 8);
}

}  // namespace
}  // namespace kivo
