#include "shell/bridge/path_ops.h"

#include <gtest/gtest.h>

namespace kivo::shell::bridge {
namespace {

TEST(PathOps, BaseDirAndExtensionNames) {
  struct Case {
    const char* path;
    const char* basename;
    const char* dirname;
    const char* extname;
  };
  const Case cases[] = {
      {"/a/b/c.txt", "c.txt", "/a/b", ".txt"},
      {"/a/b/", "b", "/a", ""},
      {"/a", "a", "/", ""},
      {"/", "", "/", ""},
      {"a", "a", ".", ""},
      {"a/b//", "b", "a", ""},
      {"", "", ".", ""},
      {".bashrc", ".bashrc", ".", ""},
      {"x/archive.tar.gz", "archive.tar.gz", "x", ".gz"},
      {"file.", "file.", ".", "."},
      {"//a//b", "b", "//a", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_basename(c.path), c.basename) << c.path;
    EXPECT_EQ(path_dirname(c.path), c.dirname) << c.path;
    EXPECT_EQ(path_extname(c.path), c.extname) << c.path;
  }
  EXPECT_EQ(path_basename("/a/index.html", ".html"), "index");
  EXPECT_EQ(path_basename("/a/.html", ".html"), ".html");
}

TEST(PathOps, AbsoluteJoinNormalizeResolve) {
  EXPECT_TRUE(path_is_absolute("/x"));
  EXPECT_FALSE(path_is_absolute("x/y"));
  EXPECT_FALSE(path_is_absolute(""));

  EXPECT_EQ(path_join({"a", "b", "../c"}), "a/c");
  EXPECT_EQ(path_join({"a", "/b"}), "/b");  // an absolute part starts over
  EXPECT_EQ(path_join({}), ".");
  EXPECT_EQ(path_normalize("/a/./b/../../c//d"), "/c/d");
  EXPECT_EQ(path_normalize(""), ".");
  EXPECT_EQ(path_normalize("a/.."), ".");

  EXPECT_EQ(path_resolve({"b", "c/"}, "/work"), "/work/b/c");
  EXPECT_EQ(path_resolve({"b", "/etc", ".."}, "/work"), "/");
  EXPECT_EQ(path_resolve({}, "/work/"), "/work");
}

}  // namespace
}  // namespace kivo::shell::bridge
