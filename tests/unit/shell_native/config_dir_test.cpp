/*
 * Checks the directory functions that take only the environment and the application id, with no
 * platform argument. They follow the freedesktop layout: an XDG variable first, then HOME, then
 * the home from the user database. The outcome is a path or the error "unknown path".
 */
#include "shell/config_dir.h"

#include <gtest/gtest.h>

namespace kivo::shell::native {
namespace {

constexpr std::string_view id = "com.mareloworks.kivo";

TEST(AppConfigDir, FromXdgThenHomeThenUserDatabase) {
  struct Case {
    UserEnvironment env;
    const char* expected;  // nullptr: "unknown path"
  };
  // Relative and empty values are passed over, not used as they stand: an empty HOME with /srv/ana
  // in the user database gives /srv/ana/.config.
  const Case cases[] = {
      {{.xdg_config_home = "/x/config", .home = "/home/ana"}, "/x/config/com.mareloworks.kivo"},
      {{.xdg_config_home = "relative", .home = "/home/ana"},
       "/home/ana/.config/com.mareloworks.kivo"},
      {{.xdg_config_home = "", .home = "/home/ana"}, "/home/ana/.config/com.mareloworks.kivo"},
      {{.home = "/home/ana", .passwd_home = "/srv/ana"}, "/home/ana/.config/com.mareloworks.kivo"},
      {{.home = "", .passwd_home = "/srv/ana"}, "/srv/ana/.config/com.mareloworks.kivo"},
      {{.passwd_home = "/srv/ana"}, "/srv/ana/.config/com.mareloworks.kivo"},
      {{.xdg_config_home = "/x/config"}, "/x/config/com.mareloworks.kivo"},
      {{}, nullptr},
      {{.home = "relative", .passwd_home = ""}, nullptr},
  };
  for (const auto& c : cases) {
    const auto dir = app_config_dir(c.env, id);
    // Each branch asserts the state first, because reading error() from a result that holds a
    // path, or the path from one that failed, is undefined.
    if (c.expected == nullptr) {
      ASSERT_FALSE(dir);
      EXPECT_EQ(dir.error(), "unknown path");
    } else {
      ASSERT_TRUE(dir) << c.expected;
      EXPECT_EQ(dir->string(), c.expected);
    }
  }
}

TEST(AppDataAndCacheDir, FollowTheirOwnXdgVariables) {
  // With only the data variable set, the cache must still come from HOME: one variable does not
  // steer the other directory.
  const UserEnvironment env{.xdg_data_home = "/x/data", .home = "/home/ana"};
  EXPECT_EQ(app_data_dir(env, id)->string(), "/x/data/com.mareloworks.kivo");
  EXPECT_EQ(app_cache_dir(env, id)->string(), "/home/ana/.cache/com.mareloworks.kivo");
  EXPECT_EQ(app_data_dir({.home = "/home/ana"}, id)->string(),
            "/home/ana/.local/share/com.mareloworks.kivo");
  EXPECT_EQ(app_data_dir({}, id).error(), "unknown path");
}

}  // namespace
}  // namespace kivo::shell::native
