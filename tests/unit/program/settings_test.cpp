/*
 * Checks how the server address is read from and written to settings.json, mostly with real files
 * in a temporary directory. Reading is strict and gives either a trimmed address or nothing,
 * without saying why. Writing builds the whole text from the address alone, puts it in a temporary
 * file beside the final target and replaces the target only when that has worked, so a failed save
 * leaves the earlier address readable. Many tests therefore count the directory entries
 * afterwards, to show that no temporary file stays behind.
 */
#include "server/settings.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "recording_app.h"

namespace kivo::server {
namespace {

using testing::read_file;
using testing::RecordingApp;
using testing::TempDir;
using testing::write_file;

// One file content and the address it must give; nullopt means that the content is refused or
// holds no usable address.
struct ReadCase {
  const char* name;
  std::string content;
  std::optional<std::string> expected;
};

// The whole document has to be valid JSON, even in members that are skipped: a leading zero or a
// lone surrogate under "a" also costs the address under "server_url". The key counts after its
// escapes are decoded, only at the top level, and only if it occurs once.
TEST(Settings, ReadsOnlyAStrictSettingsObject) {
  using namespace std::string_literals;
  // The s suffix on rows with a raw NUL keeps the bytes after it. Without it the text would end at
  // the NUL, leaving the valid object {"server_url": "a"}, and the row would no longer test the
  // trailing bytes. The deep nesting row puts 100000 arrays in a skipped member, so a reader that
  // recursed once per level would risk exhausting the stack.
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
      {"NUL after the object", "{\"server_url\": \"a\"}\0garbage"s, std::nullopt},
      {"trailing NULs", "{\"server_url\": \"a\"}\0\0"s, std::nullopt},
      {"escaped NUL is text", R"({"server_url": "a\u0000b"})", "a\0b"s},
      {"huge number elsewhere", R"({"n": 1e400, "m": [-1.5E-999], "server_url": "x"})", "x"},
      {"huge number as the address", R"({"server_url": 1e400})", std::nullopt},
      {"empty containers elsewhere", R"({"a": [], "b": {}, "c": [{}, []], "server_url": "x"})",
       "x"},
      {"literals elsewhere", R"({"a": true, "b": false, "c": null, "server_url": "x"})", "x"},
      {"escaped key", R"({"server\u005furl": "x"})", "x"},
      {"deep nesting elsewhere",
       "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') +
           ", \"server_url\": \"x\"}",
       "x"},
      {"empty object", "{}", std::nullopt},
      {"unclosed object", R"({"server_url": "x")", std::nullopt},
      {"unclosed array elsewhere", R"({"a": [1, "server_url": "x"})", std::nullopt},
      {"missing colon", R"({"a" 1, "server_url": "x"})", std::nullopt},
      {"missing comma", R"({"a": 1 "server_url": "x"})", std::nullopt},
      {"bare word elsewhere", R"({"a": tru, "server_url": "x"})", std::nullopt},
      {"leading zero elsewhere", R"({"a": 01, "server_url": "x"})", std::nullopt},
      {"bare point elsewhere", R"({"a": 1., "server_url": "x"})", std::nullopt},
      {"plus sign elsewhere", R"({"a": +1, "server_url": "x"})", std::nullopt},
      {"empty exponent elsewhere", R"({"a": 1e, "server_url": "x"})", std::nullopt},
      {"bad escape elsewhere", R"({"a": "\x", "server_url": "x"})", std::nullopt},
      {"lone surrogate elsewhere", R"({"a": "\ud800", "server_url": "x"})", std::nullopt},
      {"raw tab elsewhere", "{\"a\": \"\t\", \"server_url\": \"x\"}", std::nullopt},
      {"single quotes", "{'server_url': 'x'}", std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    RecordingApp app(dir.path() / "cfg");
    // The case needs its file in place before the first read, so the folder is made here rather
    // than left to read_server.
    std::filesystem::create_directories(dir.path() / "cfg");
    write_file(dir.path() / "cfg" / "settings.json", c.content);
    EXPECT_EQ(read_server(app), c.expected) << c.name;
  }
}

TEST(Settings, WritesTheExactBytes) {
  TempDir dir;
  // The cfg folder does not exist yet; the save has to create it.
  RecordingApp app(dir.path() / "cfg");
  ASSERT_TRUE(store_server(app, "https://servidor.example/app"));
  const auto bytes = read_file(dir.path() / "cfg" / "settings.json");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "{\n  \"server_url\": \"https://servidor.example/app\"\n}");
  // The address takes 28 bytes and its quotes 2; the opening brace with its line feed, the
  // indented key with colon and blank, and the closing line add 2 + 16 + 2, which makes 50.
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
  // 0xFF cannot occur in UTF-8, so the text cannot be serialised. The save stops there, and the
  // check below shows that no settings file appears.
  auto stored = store_server(app, "bad \xFF utf-8");
  ASSERT_FALSE(stored);
  EXPECT_TRUE(stored.error().starts_with("No se pudo serializar la configuración: "));
  EXPECT_FALSE(read_file(dir.path() / "settings.json"));
}

// A save writes a new object from the address instead of merging it into the old one, so "theme"
// is lost even when the address stays the same.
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
  // Neither of the two levels exists, so the read has to create the parent as well.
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
    // A directory in the file's place cannot be read as settings, nor can a file be put over it.
    std::filesystem::create_directory(dir.path() / "settings.json");
    EXPECT_EQ(read_server(app), std::nullopt);
    auto stored = store_server(app, "https://a.example");
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(),
              "No se pudo guardar la configuración: " + os_error_description(EISDIR));
    // The one entry is the directory itself; the temporary file of the failed save has been
    // removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
  {
    TempDir dir;
    // With a regular file at the folder's own path, the folder cannot be created, so this save
    // fails before it reaches settings.json.
    write_file(dir.path() / "com.mareloworks.kivo", "a file, not a directory");
    RecordingApp app(dir.path() / "com.mareloworks.kivo");
    EXPECT_EQ(read_server(app), std::nullopt);
    auto stored = store_server(app, "https://a.example");
    ASSERT_FALSE(stored);
    EXPECT_TRUE(stored.error().starts_with("No se pudo crear la carpeta de configuración: "))
        << stored.error();
    // Error descriptions end in "(os error N)". Checking just the bracket leaves the number open.
    EXPECT_TRUE(stored.error().ends_with(")")) << stored.error();
  }
  {
    TempDir dir;
    RecordingApp app(dir.path());
    // Here the directory is not even known. Reading hides that as "no address", while storing
    // passes the shell's text on after its own prefix.
    app.fail_config_dir = "unknown path";
    EXPECT_EQ(read_server(app), std::nullopt);
    auto stored = store_server(app, "https://a.example");
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), "No se pudo resolver la carpeta de configuración: unknown path");
  }
}

// Anything but a regular file holds no address, and reading it never waits: a named pipe
// without a writer would block an ordinary open forever.
TEST(Settings, NonRegularFilesHoldNoAddress) {
  TempDir dir;
  RecordingApp app(dir.path());
  const auto file = dir.path() / "settings.json";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(read_server(app), std::nullopt);

  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  // The relative target is resolved from the link's own directory, so this link leads to the pipe
  // created beside it. The file type has to be judged after following the link.
  std::filesystem::create_symlink("pipe", file);
  EXPECT_EQ(read_server(app), std::nullopt);

  std::filesystem::remove(file);
  // This device opens at once but never reaches an end, so a reader that read until end of file
  // would not return.
  std::filesystem::create_symlink("/dev/zero", file);
  EXPECT_EQ(read_server(app), std::nullopt);

  // A link to a regular file is read through.
  std::filesystem::remove(file);
  write_file(dir.path() / "real.json", R"({"server_url": "https://a.example"})");
  std::filesystem::create_symlink("real.json", file);
  EXPECT_EQ(read_server(app), "https://a.example");
}

// Follows links, so for a linked settings file it gives the mode of the target. The mask drops the
// file type and keeps the permission, set-id and sticky bits. The structure starts zeroed, so a
// failed stat is recorded as a test failure and the mode comes out as 0.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Settings kept in a linked dotfiles folder stay linked: the save replaces the link's final
// target, in the target's directory, and the link is left as it was.
TEST(Settings, SaveFollowsLinksAndKeepsPermissionBits) {
  const std::string written = serialize_settings("https://nuevo.example");
  struct Case {
    const char* name;
    // A target starting with "@" is absolute: the temporary directory's path takes the place of
    // that sign, since it is not known until the case runs.
    std::vector<std::pair<std::string, std::string>> links;  // name -> target, in cfg
    // nullopt means that the file does not exist before the save, as behind a dangling link.
    std::optional<mode_t> existing_mode;                     // of dotfiles/kivo.json
  };
  const std::vector<Case> cases = {
      {"plain file, 0600 kept", {}, 0600},
      {"plain file, 0640 kept", {}, 0640},
      {"relative link", {{"settings.json", "../dotfiles/kivo.json"}}, 0600},
      {"absolute link", {{"settings.json", "@/dotfiles/kivo.json"}}, 0644},
      {"chain of links", {{"settings.json", "middle"}, {"middle", "../dotfiles/kivo.json"}}, 0600},
      {"dangling link", {{"settings.json", "../dotfiles/kivo.json"}}, std::nullopt},
  };
  // The mode of a newly created file depends on the process's mask. Fixing it at 022 makes the
  // 0644 expected for the dangling link hold on every machine; the old mask is put back after the
  // loop.
  const mode_t old_umask = ::umask(022);
  for (const auto& c : cases) {
    TempDir dir;
    const auto cfg = dir.path() / "cfg";
    const auto dotfiles = dir.path() / "dotfiles";
    std::filesystem::create_directories(cfg);
    std::filesystem::create_directories(dotfiles);
    // The file that must end up with the new text: settings.json itself without links, otherwise
    // the last target of the chain.
    const auto target = c.links.empty() ? cfg / "settings.json" : dotfiles / "kivo.json";
    if (c.existing_mode) {
      write_file(target, R"({"server_url": "https://antes.example"})");
      std::filesystem::permissions(target, static_cast<std::filesystem::perms>(*c.existing_mode));
    }
    for (const auto& [name, to] : c.links) {
      std::filesystem::create_symlink(
          to.starts_with("@") ? (dir.path().string() + to.substr(1)) : to, cfg / name);
    }
    RecordingApp app(cfg);
    ASSERT_TRUE(store_server(app, "https://nuevo.example")) << c.name;
    EXPECT_EQ(read_file(target), written) << c.name;
    // An existing file keeps its mode, such as 0600, although the save replaces the file; only a
    // new one takes the default.
    EXPECT_EQ(mode_of(target), c.existing_mode.value_or(0644)) << c.name;
    // Each link in the chain has to survive. Replacing settings.json itself would leave a regular
    // file there and the dotfiles copy out of date.
    for (const auto& [name, to] : c.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(cfg / name)) << c.name << ": " << name;
    }
    EXPECT_EQ(read_server(app), "https://nuevo.example") << c.name;
    // No temporary file is left on either side of the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cfg), {}),
              std::max<std::ptrdiff_t>(1, std::ssize(c.links)))
        << c.name;
    // Without links, cfg holds the file and dotfiles stays empty. With the chain, cfg holds its
    // two links and dotfiles the one target. The dangling link also ends with one file there,
    // created by the save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dotfiles), {}),
              c.links.empty() ? 0 : 1)
        << c.name;
  }
  ::umask(old_umask);
}

// A link that leads to something other than a regular file is not followed: the save replaces
// the link itself rather than a directory or device elsewhere.
TEST(Settings, SaveDoesNotFollowLinksToOtherKindsOfFile) {
  TempDir dir;
  RecordingApp app(dir.path() / "cfg");
  std::filesystem::create_directories(dir.path() / "cfg");
  std::filesystem::create_directories(dir.path() / "elsewhere");
  const auto file = dir.path() / "cfg" / "settings.json";
  std::filesystem::create_symlink(dir.path() / "elsewhere", file);
  // The link leads to a directory, so the save puts a regular file in the link's place and leaves
  // the directory behind it empty.
  ASSERT_TRUE(store_server(app, "https://a.example"));
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(read_file(file), serialize_settings("https://a.example"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "elsewhere"));
}

// A process of the program killed while writing leaves its temporary file behind; the next save
// removes such files once their process is gone, and only theirs.
TEST(Settings, SaveRemovesTemporaryFilesOfEndedProcesses) {
  // Yields a process number that was real but no longer runs. The child leaves through _exit so
  // that it does not run the test program's exit handlers or flush its copied buffers.
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  // Until it has been waited for, an ended child still occupies its process number and could pass
  // for a running one.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);

  TempDir dir;
  RecordingApp app(dir.path());
  // Temporary names have the form ".settings.json.<process>.<number>.tmp". Two different last
  // numbers show that all files of the ended process go, not just the first.
  const std::string dead = ".settings.json." + std::to_string(ended) + ".0.tmp";
  const std::string dead_later = ".settings.json." + std::to_string(ended) + ".12.tmp";
  // The first two names have the right form but belong to running processes. The others each break
  // the form in one place: a process part that is no number, no last number, another file's name,
  // and no leading dot.
  const std::vector<std::string> kept = {
      ".settings.json." + std::to_string(::getpid()) + ".0.tmp",  // a running process's
      ".settings.json.1.0.tmp",                                   // likewise (init)
      ".settings.json.x.0.tmp",
      ".settings.json." + std::to_string(ended) + ".tmp",
      ".otro.json." + std::to_string(ended) + ".0.tmp",
      "settings.json." + std::to_string(ended) + ".0.tmp",
  };
  for (const auto& name : kept) write_file(dir.path() / name, "x");
  // One leftover is cut off in the middle and the next is empty; what they contain plays no part
  // in their removal.
  write_file(dir.path() / dead, "{\"server_u");
  write_file(dir.path() / dead_later, "");

  ASSERT_TRUE(store_server(app, "https://a.example"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / dead));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / dead_later));
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
  EXPECT_EQ(read_server(app), "https://a.example");
}

TEST(Settings, AFailedWriteKeepsThePreviousAddress) {
  TempDir dir;
  RecordingApp app(dir.path());
  ASSERT_TRUE(store_server(app, "https://antes.example"));

  // A file-size limit makes the write fail half-way, for root too.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write fails with EFBIG instead and the save can report it.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // The new text takes 60 bytes, so a limit of 20 stops it part of the way. Only the soft limit is
  // lowered, because an ordinary process could not raise the hard limit again.
  small.rlim_cur = 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto stored = store_server(app, "https://despues.example/una/ruta/larga");
  // Both settings apply to the whole process, so they are put back before the assertions, which
  // may leave the test early or write output of their own.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "No se pudo guardar la configuración: " + os_error_description(EFBIG));
  // The old address is still complete, which it could not be if the save had cut short or
  // overwritten the file in place.
  EXPECT_EQ(read_server(app), "https://antes.example");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Settings, DescribesOperatingSystemErrors) {
  // The system's own message comes first, then its number in brackets.
  EXPECT_EQ(os_error_description(EACCES), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace kivo::server
