#include "app/settings.h"

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

#include "recording_app.h"

namespace kivo::app {
namespace {

using testing::read_file;
using testing::RecordingApp;
using testing::TempDir;
using testing::write_file;

struct ReadCase {
  const char* name;
  std::string content;
  std::optional<std::string> expected;
};

TEST(Settings, ReadsOnlyAStrictSettingsObject) {
  const std::vector<ReadCase> cases = {
      {"written form", "{\n  \"server_url\": \"https://servidor.example\"\n}",
       "https://servidor.example"},
      {"blanks around, escaped", R"({"server_url": "  https://servidor.example\n"})",
       "https://servidor.example"},
      {"unicode blanks trimmed", "{\"server_url\":\"\xC2\xA0https://a.example\xE3\x80\x80\"}",
       "https://a.example"},
      {"escapes decoded", R"({"server_url":"https:\/\/a.example\u002Fx"})", "https://a.example/x"},
      {"white space everywhere", " \t\r\n{ \"server_url\" :\n\"x\" }\n\t ", "x"},
      {"other members skipped", R"({"a":[1,{"server_url":2}],"server_url":"x","b":{"c":null}})",
       "x"},
      {"not normalised here", R"({"server_url":"servidor sin esquema"})", "servidor sin esquema"},
      {"raw line feed in string", "{\"server_url\": \"https://a.example\n\"}", std::nullopt},
      {"empty", R"({"server_url": ""})", std::nullopt},
      {"only blanks", R"({"server_url": " \t\u00a0 "})", std::nullopt},
      {"null", R"({"server_url": null})", std::nullopt},
      {"number", R"({"server_url": 42})", std::nullopt},
      {"object value", R"({"server_url": {"x": "y"}})", std::nullopt},
      {"missing", R"({"other": "x"})", std::nullopt},
      {"twice", R"({"server_url": "a", "server_url": "b"})", std::nullopt},
      {"twice, one not a string", R"({"server_url": "a", "server_url": 1})", std::nullopt},
      {"nested only", R"({"x": {"server_url": "a"}})", std::nullopt},
      {"empty file", "", std::nullopt},
      {"not json", "server_url=https://a.example", std::nullopt},
      {"array", R"(["https://a.example"])", std::nullopt},
      {"bare string", R"("https://a.example")", std::nullopt},
      {"text after brace", R"({"server_url": "a"} x)", std::nullopt},
      {"second object", R"({"server_url": "a"}{})", std::nullopt},
      {"byte-order mark", "\xEF\xBB\xBF{\"server_url\": \"a\"}", std::nullopt},
      {"not utf-8", "{\"server_url\": \"a\xFF\"}", std::nullopt},
      {"not utf-8 outside strings", "{\"server_url\": \"a\"}\xC0", std::nullopt},
      {"comment", "{\"server_url\": \"a\"} // c", std::nullopt},
      {"trailing comma", R"({"server_url": "a",})", std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    RecordingApp app(dir.path() / "cfg");
    std::filesystem::create_directories(dir.path() / "cfg");
    write_file(dir.path() / "cfg" / "settings.json", c.content);
    EXPECT_EQ(read_server(app), c.expected) << c.name;
  }
}

TEST(Settings, WritesTheExactBytes) {
  TempDir dir;
  RecordingApp app(dir.path() / "cfg");
  ASSERT_TRUE(store_server(app, "https://servidor.example/app"));
  const auto bytes = read_file(dir.path() / "cfg" / "settings.json");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "{\n  \"server_url\": \"https://servidor.example/app\"\n}");
  EXPECT_EQ(bytes->size(), 50u);
  EXPECT_EQ(read_server(app), "https://servidor.example/app");
  // Nothing but the file is left in the directory: no temporary file survives.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "cfg"), {}), 1);
}

TEST(Settings, SerialisesLikeAJsonWriter) {
  EXPECT_EQ(serialize_settings("a\"b\\c/d\x01\xC3\xB1"),
            "{\n  \"server_url\": \"a\\\"b\\\\c/d\\u0001\xC3\xB1\"\n}");
  TempDir dir;
  RecordingApp app(dir.path());
  auto stored = store_server(app, "bad \xFF utf-8");
  ASSERT_FALSE(stored);
  EXPECT_TRUE(stored.error().starts_with("No se pudo serializar la configuración: "));
  EXPECT_FALSE(read_file(dir.path() / "settings.json"));
}

TEST(Settings, ExtraMembersAreDroppedByTheNextSave) {
  TempDir dir;
  RecordingApp app(dir.path());
  write_file(dir.path() / "settings.json", R"({"theme":"dark","server_url":"https://a.example"})");
  ASSERT_EQ(read_server(app), "https://a.example");
  ASSERT_TRUE(store_server(app, "https://a.example"));
  EXPECT_EQ(read_file(dir.path() / "settings.json"),
            "{\n  \"server_url\": \"https://a.example\"\n}");
}

TEST(Settings, ReadCreatesTheDirectoryAndNothingElse) {
  TempDir dir;
  const auto cfg = dir.path() / "deep" / "com.mareloworks.kivo";
  RecordingApp app(cfg);
  EXPECT_EQ(read_server(app), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(cfg));
  EXPECT_TRUE(std::filesystem::is_empty(cfg));
  auto path = settings_path(app);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, cfg / "settings.json");
}

// These faults fail for root as well, which ignores permission bits.
TEST(Settings, ReportsFaultsOfTheFileSystem) {
  {
    TempDir dir;
    RecordingApp app(dir.path());
    std::filesystem::create_directory(dir.path() / "settings.json");
    EXPECT_EQ(read_server(app), std::nullopt);
    auto stored = store_server(app, "https://a.example");
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(),
              "No se pudo guardar la configuración: " + os_error_description(EISDIR));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
  {
    TempDir dir;
    write_file(dir.path() / "com.mareloworks.kivo", "a file, not a directory");
    RecordingApp app(dir.path() / "com.mareloworks.kivo");
    EXPECT_EQ(read_server(app), std::nullopt);
    auto stored = store_server(app, "https://a.example");
    ASSERT_FALSE(stored);
    EXPECT_TRUE(stored.error().starts_with("No se pudo crear la carpeta de configuración: "))
        << stored.error();
    EXPECT_TRUE(stored.error().ends_with(")")) << stored.error();
  }
  {
    TempDir dir;
    RecordingApp app(dir.path());
    app.fail_config_dir = "unknown path";
    EXPECT_EQ(read_server(app), std::nullopt);
    auto stored = store_server(app, "https://a.example");
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), "No se pudo resolver la carpeta de configuración: unknown path");
  }
}

TEST(Settings, AFailedWriteKeepsThePreviousAddress) {
  TempDir dir;
  RecordingApp app(dir.path());
  ASSERT_TRUE(store_server(app, "https://antes.example"));

  // A file-size limit makes the write fail half-way, for root too.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto stored = store_server(app, "https://despues.example/una/ruta/larga");
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "No se pudo guardar la configuración: " + os_error_description(EFBIG));
  EXPECT_EQ(read_server(app), "https://antes.example");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Settings, DescribesOperatingSystemErrors) {
  EXPECT_EQ(os_error_description(EACCES), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace kivo::app
