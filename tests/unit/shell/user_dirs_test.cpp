/*
 * Works out where the application keeps its settings, data, cache, logs and downloads, from a
 * platform and a set of environment values passed in as plain data. Nothing is read from the real
 * environment, so the tables give the same results on every machine. The download folder takes two
 * steps: xdg_download_entry() extracts the raw text from a user-dirs file, and download_dir()
 * expands and judges it. The last test pins a few other facts that depend on the platform.
 */
#include "shell/store/user_dirs.h"

#include <gtest/gtest.h>

#include "shell/platform.h"

namespace kivo::shell::store {
namespace {

constexpr std::string_view id = "com.mareloworks.kivo";
// The platform is an argument, so one run covers the rules of both systems. The trailing
// underscore avoids the macro "linux" that GNU compilers predefine on Linux.
constexpr auto linux_ = Platform::freedesktop;
constexpr auto mac = Platform::macos;

// Folds a path or its error into one string, so a table row needs a single expected text and
// failures show as "unknown path".
std::string or_unknown(const std::expected<std::filesystem::path, std::string>& dir) {
  return dir ? dir->string() : dir.error();
}

// "none" stands for no folder at all; a download folder carries no error text.
std::string or_none(const std::optional<std::filesystem::path>& dir) {
  return dir ? dir->string() : "none";
}

TEST(UserDirs, ConfigDirFromXdgThenHomeThenUserDatabase) {
  struct Case {
    Platform platform;
    UserEnvironment env;
    const char* expected;
  };
  // On Linux an absolute XDG value wins, then HOME plus .config, then the home from the user
  // database. An empty or relative value counts as unset: "relative" with /home/ana falls through
  // to /home/ana/.config. An XDG value is enough without any home on Linux, but not on macOS.
  const Case cases[] = {
      {linux_,
       {.xdg_config_home = "/x/config", .home = "/home/ana"},
       "/x/config/com.mareloworks.kivo"},
      {linux_,
       {.xdg_config_home = "relative", .home = "/home/ana"},
       "/home/ana/.config/com.mareloworks.kivo"},
      {linux_,
       {.xdg_config_home = "", .home = "/home/ana"},
       "/home/ana/.config/com.mareloworks.kivo"},
      {linux_,
       {.home = "/home/ana", .passwd_home = "/srv/ana"},
       "/home/ana/.config/com.mareloworks.kivo"},
      {linux_, {.home = "", .passwd_home = "/srv/ana"}, "/srv/ana/.config/com.mareloworks.kivo"},
      {linux_, {.passwd_home = "/srv/ana"}, "/srv/ana/.config/com.mareloworks.kivo"},
      {linux_, {.xdg_config_home = "/x/config"}, "/x/config/com.mareloworks.kivo"},
      {linux_, {}, "unknown path"},
      {linux_, {.home = "relative", .passwd_home = ""}, "unknown path"},
      // macOS ignores the XDG variables: the settings file lives where the Finder users look.
      {mac,
       {.xdg_config_home = "/x/config", .home = "/Users/ana"},
       "/Users/ana/Library/Application Support/com.mareloworks.kivo"},
      {mac,
       {.home = "relative", .passwd_home = "/Users/ana"},
       "/Users/ana/Library/Application Support/com.mareloworks.kivo"},
      {mac, {.xdg_config_home = "/x/config"}, "unknown path"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(or_unknown(app_config_dir(c.platform, c.env, id)), c.expected);
  }
}

TEST(UserDirs, DataCacheAndLogDirsPerPlatform) {
  // Only the data variable is set, so on Linux the cache falls back to ~/.cache while the logs
  // follow the data directory. On macOS the variable has no effect.
  const UserEnvironment env{.xdg_data_home = "/x/data", .home = "/home/ana"};
  struct Row {
    Platform platform;
    std::string data, cache, log;
  };
  const Row rows[] = {
      {linux_, "/x/data/com.mareloworks.kivo", "/home/ana/.cache/com.mareloworks.kivo",
       "/x/data/com.mareloworks.kivo/logs"},
      {mac, "/home/ana/Library/Application Support/com.mareloworks.kivo",
       "/home/ana/Library/Caches/com.mareloworks.kivo",
       "/home/ana/Library/Logs/com.mareloworks.kivo"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(or_unknown(app_data_dir(row.platform, env, id)), row.data);
    EXPECT_EQ(or_unknown(app_cache_dir(row.platform, env, id)), row.cache);
    EXPECT_EQ(or_unknown(app_log_dir(row.platform, env, id)), row.log);
    // With no variables and no home there is nothing to build on, on either platform.
    EXPECT_EQ(or_unknown(app_data_dir(row.platform, {}, id)), "unknown path");
  }
  EXPECT_EQ(or_unknown(app_data_dir(linux_, {.home = "/home/ana"}, id)),
            "/home/ana/.local/share/com.mareloworks.kivo");
}

TEST(UserDirs, DownloadFolder) {
  struct Case {
    Platform platform;
    UserEnvironment env;
    const char* expected;
  };
  // A leading $HOME is expanded before the entry is judged, so "$HOME/" becomes the home itself
  // despite the slash. A relative entry falls back to Downloads. Without a home the answer is
  // "none" even when the entry is absolute, and macOS ignores the entry.
  const Case cases[] = {
      {linux_, {.home = "/home/ana", .xdg_download_dir = "$HOME/Descargas"}, "/home/ana/Descargas"},
      {linux_, {.home = "/home/ana", .xdg_download_dir = "/datos/bajadas"}, "/datos/bajadas"},
      // The home itself means the folder is disabled.
      {linux_, {.home = "/home/ana", .xdg_download_dir = "$HOME/"}, "/home/ana/Downloads"},
      {linux_, {.home = "/home/ana", .xdg_download_dir = "/home/ana"}, "/home/ana/Downloads"},
      {linux_, {.home = "/home/ana", .xdg_download_dir = "relativo"}, "/home/ana/Downloads"},
      {linux_, {.home = "/home/ana"}, "/home/ana/Downloads"},
      {linux_, {.xdg_download_dir = "/datos/bajadas"}, "none"},
      {mac, {.home = "/Users/ana", .xdg_download_dir = "$HOME/Descargas"}, "/Users/ana/Downloads"},
  };
  for (const auto& c : cases) EXPECT_EQ(or_none(download_dir(c.platform, c.env)), c.expected);
}

TEST(UserDirs, ReadsTheDownloadEntryOfUserDirsFiles) {
  // The value comes back without its quotes but with $HOME still in it; expanding it is left to
  // download_dir().
  EXPECT_EQ(xdg_download_entry("# written by xdg-user-dirs-update\n"
                               "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n"
                               "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n"),
            "$HOME/Descargas");
  // In the file this value reads /d/a \"b\" and ends in CRLF: the escaped quotes do not end it,
  // their backslashes go, and so does the carriage return.
  EXPECT_EQ(xdg_download_entry("XDG_DOWNLOAD_DIR=\"/d/a \\\"b\\\"\"\r\n"), "/d/a \"b\"");
  // A value without quotes is not accepted.
  EXPECT_EQ(xdg_download_entry("XDG_DOWNLOAD_DIR=$HOME/x\n"), std::nullopt);
  // A commented-out entry does not count, though the name and value are well formed.
  EXPECT_EQ(xdg_download_entry("# XDG_DOWNLOAD_DIR=\"$HOME/x\"\n"), std::nullopt);
  EXPECT_EQ(xdg_download_entry(""), std::nullopt);
}

TEST(Platform, FactsPerPlatform) {
  EXPECT_EQ(opener_program(linux_), "xdg-open");
  EXPECT_EQ(opener_program(mac), "open");
  EXPECT_EQ(menu_placement(linux_), MenuPlacement::each_window);
  EXPECT_EQ(menu_placement(mac), MenuPlacement::application);
  EXPECT_EQ(bundle_type(linux_), std::nullopt);
  EXPECT_EQ(bundle_type(mac), "app");
}

}  // namespace
}  // namespace kivo::shell::store
