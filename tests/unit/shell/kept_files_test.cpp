// The files the shell keeps: two instances writing at once lose nothing, a damaged file is set
// aside and never silently replaced, what we write stays readable to its owner, and only exact
// site keys count.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "shell/store/atomic_file.h"
#include "shell/store/kept_file.h"
#include "shell/store/site_keys.h"
#include "shell/store/site_permissions.h"
#include "shell/store/site_zoom.h"
#include "shell/store/trusted_certificates.h"

namespace kivo::shell::store {
namespace {

namespace fs = std::filesystem;
using enum SitePermission;

// Gives each test its own empty folder, so the tests can compare the complete list of names in it
// and notice a stray temporary or set-aside file.
class KeptFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kivo-kept-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Whatever a case left unreadable goes too.
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      std::error_code ignored;
      // Setting permissions follows links, so a link is skipped: the change would land on its
      // target, or fail if it leads nowhere. The error code keeps a failure here from throwing and
      // stopping the clean-up.
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    }
    fs::remove_all(dir_);
  }

  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::set<std::string> names() const {
    std::set<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      all.insert(entry.path().filename().string());
    }
    return all;
  }
  // The names in the folder that start so: the files set aside.
  std::vector<fs::path> starting(const std::string& prefix) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    return found;
  }
  // Root can read a file whatever its mode, so cases that depend on an unreadable file make no
  // sense for it.
  static bool root() { return ::geteuid() == 0; }

  fs::path dir_;
};

// Runs `job(i)` in `writers` processes at once; true when each of them exited with 0.
bool in_processes(int writers, const std::function<bool(int)>& job) {
  std::vector<pid_t> children;
  for (int i = 0; i < writers; ++i) {
    const pid_t child = ::fork();
    // The child leaves through _exit so that it does not return into the test: it would run the
    // rest of the test and then the fixture's clean-up, deleting the folder while the others still
    // write to it.
    if (child == 0) ::_exit(job(i) ? 0 : 1);
    if (child < 0) return false;
    children.push_back(child);
  }
  bool all_done = true;
  for (const pid_t child : children) {
    int status = 0;
    // The earlier result comes last in the condition so that waitpid runs for each child, even
    // after one has failed.
    all_done = ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0 && all_done;
  }
  return all_done;
}

TEST_F(KeptFiles, TwoWritersAtOnceLoseNoAnswer) {
  constexpr int per_writer = 50;
  const auto file = dir_ / site_permissions_file;
  // Each writer answers on its own, one answer per write, as an instance does.
  ASSERT_TRUE(in_processes(2, [&](int writer) {
    for (int i = 0; i < per_writer; ++i) {
      // Each answer has an origin of its own, so an update lost between the two processes shows up
      // as a missing entry. Even numbers answer about notifications and odd ones about location;
      // writer 0 allows and writer 1 blocks.
      const PermissionAnswer answer[] = {
          {"https://w" + std::to_string(writer) + "-" + std::to_string(i) + ".example",
           i % 2 == 0 ? notifications : geolocation, writer == 0}};
      if (!store_site_permissions(file, answer)) return false;
    }
    return true;
  }));
  const auto kept = load_site_permissions(file);
  // Writer 0 leaves 25 allowed origins under each of the two permissions, 50 together, and writer
  // 1 leaves as many blocked ones.
  EXPECT_EQ(kept.origins(notifications, true).size() + kept.origins(geolocation, true).size(),
            std::size_t{per_writer});
  EXPECT_EQ(kept.origins(notifications, false).size() + kept.origins(geolocation, false).size(),
            std::size_t{per_writer});

  ASSERT_TRUE(in_processes(2, [&](int writer) {
    for (int i = 0; i < per_writer; ++i) {
      // Hosts differ between writers and rounds, so 2 * 50 = 100 certificates must be there at the
      // end.
      const TrustedCertificate certificate[] = {
          {"h" + std::to_string(writer) + "-" + std::to_string(i) + ".example", "AA", "PEM"}};
      if (!store_trusted_certificates(dir_, certificate)) return false;
    }
    return true;
  }));
  EXPECT_EQ(read_trusted_certificates(dir_).size(), 2u * per_writer);
  // Nothing but the files themselves is left.
  EXPECT_EQ(names(), (std::set<std::string>{std::string(site_permissions_file),
                                            std::string(trusted_certificates_file)}));
}

TEST_F(KeptFiles, ADamagedFileIsSetAsideOnceBeforeANewOneIsWritten) {
  const auto file = dir_ / site_permissions_file;
  const std::string good = R"({"version": 1, "sites": {"https://a.example": {"camera": "allow"}}})";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string kept_bytes;  // what the set-aside file holds
  };
  // One byte over the limit, all spaces. JSON allows trailing space, so the text after "good" is
  // still well formed and its size alone makes it count as damaged.
  const std::string huge(site_permissions_limit + 1, ' ');
  const Case cases[] = {
      {"not JSON", [&] { write(file, "{\"sites\": {\"https://a.example\": {"); },
       "{\"sites\": {\"https://a.example\": {"},
      {"truncated", [&] { write(file, good.substr(0, 30)); }, good.substr(0, 30)},
      {"invalid UTF-8",
       [&] {
         // 0xC3 opens a two-byte character and 0x28 cannot continue it. The bad bytes sit in an
         // unrelated field, yet the whole file counts as damaged, including its sound entry.
         write(file, R"({"sites": {"https://a.example": {"camera": "allow"}}, "x": ")"
                     "\xC3\x28\"}");
       },
       R"({"sites": {"https://a.example": {"camera": "allow"}}, "x": ")"
       "\xC3\x28\"}"},
      {"another shape", [&] { write(file, R"({"sites": ["https://a.example"]})"); },
       R"({"sites": ["https://a.example"]})"},
      {"over the size limit", [&] { write(file, good + huge); }, good + huge},
      {"unreadable",
       [&] {
         write(file, good);
         // With no permissions left the file cannot be read, but it can still be renamed, since
         // that depends on the folder. Its contents therefore survive being set aside.
         fs::permissions(file, fs::perms::none);
       },
       good},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string_view(c.what) == "unreadable" && root()) continue;
    // Reading and writing treat damage differently: loading just gives no answers and moves
    // nothing, while storing sets the file aside before it writes.
    c.make();
    // At start the file gives no answers, and stays as it is.
    EXPECT_EQ(load_site_permissions(file), SitePermissions{});
    EXPECT_TRUE(starting("site-permissions.json.").empty());

    const PermissionAnswer answer[] = {{"https://b.example", microphone, false}};
    const auto stored = store_site_permissions(file, answer);
    ASSERT_TRUE(stored) << stored.error();
    // The rest of the name after the prefix is not fixed, so the file is looked for by how it
    // starts, and the notice is then compared with the name found.
    const auto aside = starting("site-permissions.json.dañado-");
    ASSERT_EQ(aside.size(), 1u);
    ASSERT_TRUE(stored->notice);
    EXPECT_EQ(*stored->notice,
              "El archivo de permisos de los sitios estaba dañado o no se podía leer: se ha "
              "guardado aparte como «" +
                  aside[0].filename().string() + "» y se ha empezado uno nuevo.");
    // The unreadable file may keep its mode when set aside, so the test gives itself access before
    // comparing the bytes.
    fs::permissions(aside[0], fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read(aside[0]), c.kept_bytes);
    // Nothing is salvaged from the damaged file: the camera answer for a.example is not carried
    // over, and the new file starts with just the answer being stored.
    SitePermissions expected;
    expected.remember("https://b.example", microphone, false);
    EXPECT_EQ(stored->now, expected);
    EXPECT_EQ(load_site_permissions(file), expected);

    // Told once: the next answer finds a sound file.
    const PermissionAnswer next[] = {{"https://b.example", camera, true}};
    const auto again = store_site_permissions(file, next);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->notice, std::nullopt);
    EXPECT_EQ(starting("site-permissions.json.dañado-").size(), 1u);
    // The next case counts the files set aside and expects none at first, so both files have to
    // go.
    fs::remove(aside[0]);
    fs::remove(file);
  }
}

TEST_F(KeptFiles, EveryKeptFileSetsAsideAndSaysWhichOneItWas) {
  write(dir_ / trusted_certificates_file, "no es JSON");
  const TrustedCertificate certificate[] = {{"a.example", "AA", "PEM"}};
  const auto certificates = store_trusted_certificates(dir_, certificate);
  ASSERT_TRUE(certificates);
  ASSERT_TRUE(certificates->notice);
  // Only the start is compared, since the end of the file name varies.
  EXPECT_TRUE(certificates->notice->starts_with(
      "El archivo de certificados de confianza estaba dañado o no se podía leer: se ha guardado "
      "aparte como «trusted-certificates.json.dañado-"))
      << *certificates->notice;

  // Valid JSON, but an array where an object is expected, which counts as damage too.
  write(dir_ / site_zoom_file, "[]");
  const ZoomChange change[] = {{"https://a.example", 1.5}};
  const auto zoom = store_site_zoom(dir_ / site_zoom_file, change);
  ASSERT_TRUE(zoom);
  ASSERT_TRUE(zoom->notice);
  EXPECT_TRUE(zoom->notice->starts_with("El archivo del zoom de los sitios estaba dañado"));
  // The change that ran into the damaged file is not lost: it is in the new one.
  EXPECT_EQ(load_site_zoom(dir_ / site_zoom_file).level("https://a.example"), 1.5);
  EXPECT_EQ(starting("trusted-certificates.json.dañado-").size(), 1u);
  EXPECT_EQ(starting("site-zoom.json.dañado-").size(), 1u);
}

TEST_F(KeptFiles, AnEmptyFileHoldsNothingToSetAside) {
  // Blank text is not valid JSON either, but there is nothing in it to lose, so it is replaced
  // without a notice or a copy.
  write(dir_ / site_permissions_file, "\n");
  const PermissionAnswer answer[] = {{"https://a.example", camera, true}};
  const auto stored = store_site_permissions(dir_ / site_permissions_file, answer);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->notice, std::nullopt);
  EXPECT_EQ(names(), std::set<std::string>{std::string(site_permissions_file)});
}

TEST_F(KeptFiles, WhatCannotBeReplacedIsAFailureToSayAndNothingIsSetAside) {
  const PermissionAnswer answer[] = {{"https://a.example", camera, true}};
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  };
  const auto file = dir_ / site_permissions_file;
  const Case cases[] = {
      {"a directory in its place",
       [&] {
         fs::create_directory(file);
         write(file / "x", "x");
       },
       "Is a directory"},
      {"a loop of links",
       [&] {
         // The two links point at each other, so following either one ends in the system's error
         // for too many links.
         fs::create_symlink(dir_ / "b", file);
         fs::create_symlink(file, dir_ / "b");
       },
       "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    // Taken after the obstacle is in place, so the later comparison shows that the failed store
    // neither moved it nor left a temporary beside it.
    const auto before = names();
    const auto stored = store_site_permissions(file, answer);
    ASSERT_FALSE(stored);
    // The message names the site by its host, without the scheme, and gives the system's reason.
    // It also says the answer still holds until the application closes.
    EXPECT_EQ(stored.error(),
              std::string("No se pudo guardar tu respuesta sobre los permisos de a.example: ") +
                  c.reason + ". Valdrá solo hasta que cierres la aplicación.");
    EXPECT_EQ(names(), before);
    // Removing a link removes the link itself, so the loop is no obstacle here. In the directory
    // case there is no "b", and removing a missing file is not an error.
    fs::remove_all(file);
    fs::remove(dir_ / "b");
  }
}

TEST_F(KeptFiles, ARewrittenFileIsAlwaysReadableAndWritableByItsOwner) {
  struct Case {
    fs::perms before;
    fs::perms after;
  };
  using enum fs::perms;
  // The owner's read and write bits are added and the others stay as they were: 0240 becomes 0640,
  // and 0700 is left alone.
  const Case cases[] = {
      {none, owner_read | owner_write},
      {owner_read, owner_read | owner_write},
      {owner_write | group_read, owner_read | owner_write | group_read},
      {owner_read | owner_write | group_read | others_read,
       owner_read | owner_write | group_read | others_read},
      {owner_all, owner_all},
  };
  const auto file = dir_ / "settings.json";
  for (const auto& c : cases) {
    write(file, "antes");
    fs::permissions(file, c.before);
    // The mode passed in is for a file that does not exist yet. Here the old file's bits count:
    // one with mode 000 ends as 0600, not 0644.
    ASSERT_TRUE(replace_file(file, "después", 0644));
    EXPECT_EQ(fs::status(file).permissions(), c.after) << static_cast<int>(c.before);
    EXPECT_EQ(read(file), "después");
  }

  // A umask that takes the owner's own bits away does not make a file we cannot read back.
  fs::remove(file);
  // This mask turns 0644 into 0400, so the owner could not write the file; adding the owner's two
  // bits gives 0600.
  const mode_t old_mask = ::umask(0377);
  // The result is checked after the mask is put back, because a failing assertion leaves the test
  // at once and the mask would stay in force for the whole process.
  const auto made = replace_file(file, "nuevo", 0644);
  ::umask(old_mask);
  ASSERT_TRUE(made);
  EXPECT_EQ(fs::status(file).permissions(), owner_read | owner_write);

  // And a kept file of mode 000: set aside as unreadable (to us), the new one private and ours.
  if (!root()) {
    const auto permissions = dir_ / site_permissions_file;
    // The text itself is sound, so the mode is the one reason for setting this file aside. The new
    // file does not inherit the old mode.
    write(permissions, "{}");
    fs::permissions(permissions, none);
    const PermissionAnswer answer[] = {{"https://a.example", camera, true}};
    ASSERT_TRUE(store_site_permissions(permissions, answer));
    EXPECT_EQ(fs::status(permissions).permissions(), owner_read | owner_write);
  }
}

TEST_F(KeptFiles, ReadsAreBoundedAndNeverWaitOnAPipe) {
  const auto file = dir_ / "f";
  write(file, std::string(100, 'x'));
  // The limit is inclusive: 100 bytes pass with a limit of 100. With 99 the file counts as damaged
  // and is not cut to fit.
  EXPECT_EQ(read_kept_file(file, 100).state, KeptText::State::read);
  EXPECT_EQ(read_kept_file(file, 99).state, KeptText::State::damaged);
  EXPECT_EQ(read_kept_file(dir_ / "missing", 100).state, KeptText::State::missing);
  // An ordinary open for reading waits on a pipe until someone writes to it. Nobody does here, so
  // a reader that waited would hang the test.
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(read_kept_file(dir_ / "pipe", 100).state, KeptText::State::damaged);
  // A directory is a failure with its errno and not damage, in line with the case above where a
  // directory in the file's place is reported and left where it is.
  const auto in_place = read_kept_file(dir_, 100);
  EXPECT_EQ(in_place.state, KeptText::State::failed);
  EXPECT_EQ(in_place.error, EISDIR);
}

TEST(SiteKeys, OnlyExactCanonicalOriginsAndHostsCount) {
  // A port is accepted when it is not the default of its own scheme, so https on 80 and http on
  // 443 both pass. In "[1:0:0:2::3]" the "::" stands for the longer run, three zeros against two,
  // which makes it the one canonical spelling.
  for (const char* yes :
       {"https://a.example", "http://127.0.0.1:8080", "http://[::1]:8080", "https://[2001:db8::1]",
        "https://xn--bcher-kva.example", "http://a_b.example:1", "https://a.example:80",
        "http://a.example:443", "http://localhost", "https://a.example.", "http://[1:0:0:2::3]"}) {
    EXPECT_TRUE(canonical_web_origin(yes)) << yes;
  }
  // The length is given because the text holds a NUL: 21 characters before it, the NUL, and 13
  // after make 35. Without it the string would end at the NUL and be a perfectly good origin.
  const std::string nul("https://banco.example\0.otro.example", 35);
  for (const std::string& no : std::initializer_list<std::string>{nul,
                                                                  "https://banco.example?x",
                                                                  "https://banco.example#x",
                                                                  "https://banco.example/",
                                                                  "https://banco.example/x",
                                                                  "https://Banco.example",
                                                                  "HTTPS://banco.example",
                                                                  "https://user@banco.example",
                                                                  "https://banco.example:443",
                                                                  "http://banco.example:80",
                                                                  "https://banco.example:0443",
                                                                  "https://banco.example:0",
                                                                  "https://banco.example:65536",
                                                                  "https://banco.example:",
                                                                  "https://banco.example:x",
                                                                  "https://",
                                                                  "http://:80",
                                                                  "https://bücher.example",
                                                                  "https://banco example",
                                                                  "https://banco.example\t",
                                                                  "http://0x7f.0.0.1",
                                                                  "http://127.1",
                                                                  "http://127.0.0.01",
                                                                  "http://256.0.0.1",
                                                                  "http://1.2.3.4.",
                                                                  "http://[::0001]",
                                                                  "http://[0:0:0:0:0:0:0:1]",
                                                                  "http://[::FFFF]",
                                                                  "http://[::ffff:1.2.3.4]",
                                                                  "http://[::1",
                                                                  "http://[]",
                                                                  "ftp://a.example",
                                                                  "kivo://localhost",
                                                                  "file:///etc",
                                                                  "about:blank",
                                                                  "",
                                                                  "null"}) {
    EXPECT_FALSE(canonical_web_origin(no)) << no;
  }
  for (const char* yes : {"a.example", "127.0.0.1", "[::1]", "xn--bcher-kva.example"}) {
    EXPECT_TRUE(canonical_host(yes)) << yes;
  }
  // A host key has no port and no scheme, and an IPv6 address needs its brackets. The first entry
  // again gives its length, 9 + 1 + 1 = 11, to keep the NUL and what follows it.
  for (const std::string& no : std::initializer_list<std::string>{
           std::string("a.example\0x", 11), "a.example:443", "A.example", "a.example/",
           "a.example?q", "::1", "", "user@a.example", "0x7f000001"}) {
    EXPECT_FALSE(canonical_host(no)) << no;
  }
}

TEST(SiteKeys, KeptFilesIgnoreEntriesUnderAnyOtherKey) {
  const auto permissions =
      parse_site_permissions(std::string(R"({"sites": {"https://banco.example": {"camera": "block"},
                                "https://banco.example\u0000.otro": {"camera": "allow"},
                                "https://banco.example?x": {"geolocation": "allow"},
                                "https://BANCO.example": {"microphone": "allow"}}})"));
  // A wrong key does not make the file damaged: parsing succeeds and the entry is left out.
  ASSERT_TRUE(permissions);
  SitePermissions expected;
  expected.remember("https://banco.example", camera, false);
  EXPECT_EQ(*permissions, expected);

  // The hashes are numbered to show which entry came through: the fourth, whose host is the plain
  // name.
  const auto certificates = parse_trusted_certificates(
      R"({"certificates": [{"host": "banco.example\u0000.otro", "sha256": "1", "pem": "P"},
                           {"host": "banco.example?x", "sha256": "2", "pem": "P"},
                           {"host": "banco.example:443", "sha256": "3", "pem": "P"},
                           {"host": "banco.example", "sha256": "4", "pem": "P"}]})");
  ASSERT_TRUE(certificates);
  EXPECT_EQ(*certificates, (std::vector<TrustedCertificate>{{"banco.example", "4", "P"}}));

  const auto zoom = parse_site_zoom(
      R"({"sites": {"https://banco.example?x": 2, "https://banco.example": 1.5,
                    "https://otro.example": 50, "https://tercero.example": "2"}})");
  ASSERT_TRUE(zoom);
  // Besides the key with a query, a level of 50 is out of range and "2" is text instead of a
  // number, so one level remains.
  EXPECT_EQ(zoom->levels(),
            (std::map<std::string, double, std::less<>>{{"https://banco.example", 1.5}}));
}

TEST(SiteZoom, LevelsPerSiteAndOneForgetsTheSite) {
  SiteZoom zoom;
  zoom.set("https://a.example", 1.25);
  zoom.set("https://b.example", 0.5);
  EXPECT_EQ(zoom.level("https://a.example"), 1.25);
  // A site without an entry is at 1.0, so that level needs no storing.
  EXPECT_EQ(zoom.level("https://c.example"), 1.0);
  EXPECT_EQ(parse_site_zoom(serialise_site_zoom(zoom)), zoom);
  // Setting the default level erases the entry instead of keeping a 1.0.
  zoom.set("https://a.example", 1.0);
  zoom.set("https://b.example", 9.0);  // beyond what the keys reach: not kept
  // The refused 9.0 also removed the 0.5 that b.example had before; otherwise one level would be
  // left here.
  EXPECT_TRUE(zoom.levels().empty());
}

}  // namespace
}  // namespace kivo::shell::store
