// Where the settings file lands on each platform, through the shell's own directory rules.
#include <gtest/gtest.h>

#include "recording_app.h"
#include "server/settings.h"
#include "shell/store/user_dirs.h"

namespace kivo::server {
namespace {

TEST(SettingsPath, FollowsThePlatformsConfigurationFolder) {
  struct Row {
    shell::Platform platform;
    const char* below_home;
  };
  const Row rows[] = {
      {shell::Platform::macos, "Library/Application Support/com.mareloworks.kivo/settings.json"},
      {shell::Platform::freedesktop, ".config/com.mareloworks.kivo/settings.json"},
  };
  for (const auto& row : rows) {
    testing::TempDir home;
    // Only the home directory is given, so each platform's default folder below it has to be used.
    const shell::store::UserEnvironment env{.home = home.path().string()};
    // The platform is an argument, so both rows run on whichever system builds the tests.
    const auto dir = shell::store::app_config_dir(row.platform, env, "com.mareloworks.kivo");
    ASSERT_TRUE(dir);
    testing::RecordingApp app(*dir);

    const auto path = settings_path(app);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, home.path() / row.below_home);
    // The folder exists by the time the path is returned, though this test creates none itself.
    EXPECT_TRUE(std::filesystem::is_directory(path->parent_path()));
    // The round trip shows that the folder with a space in its name works too.
    ASSERT_TRUE(store_server(app, "https://servidor.example"));
    EXPECT_EQ(read_server(app), "https://servidor.example");
  }
}

}  // namespace
}  // namespace kivo::server
