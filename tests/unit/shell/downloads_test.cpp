/*
 * Follows a download through its names on disk. A suggested name is cleaned and shortened, the
 * data goes to a hidden partial file whose name carries the writer's pid, and publishing renames
 * that file to the first free numbered name. Partials whose process has ended are removed when a
 * new partial path is asked for, or by the sweep at start, which also clears temporaries of kept
 * files. The folder tests work in a temporary directory, and a helper supplies one running and one
 * ended pid to tell the two fates apart.
 */
#include "shell/store/downloads.h"
#include "shell/rules/download_notices.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include "shell/rules/download_notices.h"
#include "shell/store/downloads.h"
#include "shell/store/leftover_sweep.h"

namespace kivo::shell::store {
namespace {

namespace fs = std::filesystem;

TEST(Downloads, SuggestedNamesBecomeOneSafeFileName) {
  struct Case {
    std::string suggested;
    std::string expected;
  };
  // Separators are dropped, not used to cut the path, and leading dots go as well:
  // "../../etc/passwd" loses its slashes, becomes "....etcpasswd", and ends as "etcpasswd". A name
  // with nothing left becomes "descarga". Some literals are split in two because a hex escape
  // would swallow a following letter such as "f" or "b" as another digit.
  const Case cases[] = {
      {"informe.csv", "informe.csv"},
      {"año 2024 – resumen.pdf", "año 2024 – resumen.pdf"},
      {"../../etc/passwd", "etcpasswd"},
      {"carpeta/informe.csv", "carpetainforme.csv"},
      {"C:\\Users\\ana\\informe.csv", "C:Usersanainforme.csv"},
      {"/", "descarga"},
      {".bashrc", "bashrc"},
      {"..", "descarga"},
      {"", "descarga"},
      {"  . .oculto.txt  ", "oculto.txt"},
      {"in\x01"
       "for\nme\x7f.csv",
       "informe.csv"},
      {"nota\xC2\x85.txt", "nota.txt"},  // C1 control
      {"factura\xE2\x80\xAE"
       "fdp.exe",
       "facturafdp.exe"},                          // right-to-left override
      {"\xE2\x81\xA6x\xE2\x81\xA9.txt", "x.txt"},  // isolates
      {"\xFFinforme.csv", "informe.csv"},          // stray byte
      {"a\xC0\xAF"
       "b",
       "ab"},  // overlong "/"
      {"a\xED\xA0\x80"
       "b",
       "ab"},  // surrogate
      {"emoji \xF0\x9F\x93\x8A.xlsx", "emoji \xF0\x9F\x93\x8A.xlsx"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.expected) << c.suggested;
}

TEST(Downloads, LongNamesAreShortenedKeepingTheExtensionAndWholeCharacters) {
  const auto plain = safe_download_name(std::string(300, 'a') + ".csv");
  // The limit counts bytes, extension included: 196 + 4 = 200.
  EXPECT_EQ(plain, std::string(196, 'a') + ".csv");

  std::string accents;
  for (int i = 0; i < 150; ++i) accents += "é";
  // The input is 1 + 150 * 2 + 4 = 305 bytes, since each "é" takes two in UTF-8, so the cut could
  // fall in the middle of one.
  const auto cut = safe_download_name("x" + accents + ".pdf");
  EXPECT_LE(cut.size(), max_download_name);
  EXPECT_TRUE(cut.ends_with("é.pdf")) << cut;  // no half character before the extension
  // 98 accents would make 1 + 196 + 4 = 201 bytes, one too many, so 97 stay and the name ends at
  // 199, below the limit.
  EXPECT_EQ(cut.size(), 1 + 2 * 97 + 4u);

  // An "extension" that long is part of the name.
  EXPECT_EQ(safe_download_name("a." + std::string(250, 'b')), "a." + std::string(198, 'b'));
}

TEST(Downloads, NumberedNamesGoBeforeTheExtension) {
  EXPECT_EQ(numbered_name("informe.csv", 0), "informe.csv");
  EXPECT_EQ(numbered_name("informe.csv", 1), "informe (1).csv");
  EXPECT_EQ(numbered_name("informe", 2), "informe (2)");
  // The extension starts at the last dot, so ".tar" counts as part of the name.
  EXPECT_EQ(numbered_name("copia.tar.gz", 3), "copia.tar (3).gz");
  // The leading dot hides the file, and the pid and token before ".descarga" are what the clean-up
  // later reads to decide whose file it is.
  EXPECT_EQ(partial_name("informe.csv", 4321, "ab12"), ".informe.csv.4321-ab12.descarga");
}

TEST(Downloads, Messages) {
  EXPECT_EQ(rules::download_done_title("informe (1).csv"), "Descarga completada: informe (1).csv");
  EXPECT_EQ(rules::download_saved_in("/home/ana/Descargas"), "Guardada en /home/ana/Descargas");
  EXPECT_EQ(rules::download_failed_title("informe.csv"), "No se pudo descargar informe.csv");
  EXPECT_EQ(rules::download_failure_reason(DownloadFailure::network),
            "La conexión se interrumpió antes de terminar.");
}

class DownloadFolder : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the generated name in place of the X's.
    char pattern[] = "/tmp/kivo-downloads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next line of a test looks at it.
  void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  std::string read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // A set, because a directory is listed in no particular order.
  std::set<std::string> names() {
    std::set<std::string> all;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      all.insert(entry.path().filename().string());
    }
    return all;
  }

  fs::path folder_;
};

TEST_F(DownloadFolder, FinishedDownloadsTakeTheNextFreeNameAndReplaceNothing) {
  write(folder_ / "informe.csv", "de la usuaria");
  // Something that holds a name without being a regular file still holds it.
  fs::create_symlink(folder_ / "no-existe", folder_ / "informe (2).csv");

  std::vector<std::string> published;
  // "uno" finds informe.csv taken and gets (1). "dos" finds (1) taken and (2) held by the dangling
  // link, so it gets (3), and "tres" gets (4). A check that followed the link would report (2) as
  // free.
  for (const char* content : {"uno", "dos", "tres"}) {
    const auto partial = partial_path(folder_, "informe.csv");
    EXPECT_TRUE(partial.filename().string().starts_with(".informe.csv.")) << partial;
    write(partial, content);
    const auto done = publish_download(partial, "informe.csv");
    ASSERT_TRUE(done) << done.error();
    published.push_back(done->filename().string());
    EXPECT_EQ(read(*done), content);
  }
  EXPECT_EQ(published,
            (std::vector<std::string>{"informe (1).csv", "informe (3).csv", "informe (4).csv"}));
  EXPECT_EQ(read(folder_ / "informe.csv"), "de la usuaria");
  EXPECT_TRUE(fs::is_symlink(folder_ / "informe (2).csv"));
  // The exact list also shows that no partial file stays behind after publishing.
  EXPECT_EQ(names(), (std::set<std::string>{"informe.csv", "informe (1).csv", "informe (2).csv",
                                            "informe (3).csv", "informe (4).csv"}));
}

TEST_F(DownloadFolder, APartialThatCannotBeRenamedStaysForTheCallerToRemove) {
  const auto missing = publish_download(folder_ / ".nada.descarga", "nada.txt");
  ASSERT_FALSE(missing);
  // The error is the errno value of the failed rename, here because there is no partial file to
  // rename.
  EXPECT_EQ(missing.error(), ENOENT);
  EXPECT_TRUE(names().empty());
}

// A process that runs until the test lets it go, and the pid of one that has ended.
class OtherProcesses {
 public:
  // If the pipe or a fork fails, a pid is left at -1, which is why the test using both checks them
  // before going on.
  OtherProcesses() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    running_ = ::fork();
    // The child must close its own copy of the write end; otherwise the pipe would stay open and
    // its read would not end when the parent lets go.
    if (running_ == 0) {
      ::close(fds[1]);
      char byte;
      (void)::read(fds[0], &byte, 1);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(fds[0]);
    release_ = fds[1];
    // The ended child is also waited for: until then it would be a zombie, whose pid still counts
    // as existing.
    ended_ = ::fork();
    if (ended_ == 0) ::_exit(0);
    ::waitpid(ended_, nullptr, 0);
  }
  // Closing the write end comes first, since that is what ends the running child; waiting before
  // it would block for good.
  ~OtherProcesses() {
    ::close(release_);
    ::waitpid(running_, nullptr, 0);
  }
  pid_t running() const { return running_; }
  pid_t ended() const { return ended_; }

 private:
  pid_t running_ = -1;
  pid_t ended_ = -1;
  int release_ = -1;
};

TEST_F(DownloadFolder, LeftoversOfEndedProcessesGoAndThoseOfRunningOnesStay) {
  const OtherProcesses others;
  ASSERT_GT(others.running(), 0);
  ASSERT_GT(others.ended(), 0);
  const auto partial = [](pid_t pid) { return partial_name("informe.csv", pid, "0123456789ab"); };
  struct Case {
    std::string name;
    bool stays;
  };
  // The near misses spoil one part of the pattern at a time: a token in capitals, too short or
  // absent, no file name in front, a pid with a leading zero, or more text after ".descarga". They
  // carry the ended pid, so a looser match would delete them.
  const Case cases[] = {
      {partial(::getpid()), true},                       // this process's download under way
      {partial(others.running()), true},                 // another instance's
      {partial(others.ended()), false},                  // a killed run's
      {partial(others.ended()) + ".wkdownload", false},  // the engine's own file beside it
      {partial(::getpid()) + ".wkdownload", true},
      // The user's own files, however close to ours.
      {"informe.csv", true},
      {"informe.csv.descarga", true},
      {".informe.csv." + std::to_string(others.ended()) + "-0123456789AB.descarga", true},
      {".informe.csv." + std::to_string(others.ended()) + "-0123.descarga", true},
      {".informe.csv." + std::to_string(others.ended()) + ".descarga", true},
      {"." + std::to_string(others.ended()) + "-0123456789ab.descarga", true},
      {".informe.csv.0" + std::to_string(others.ended()) + "-0123456789ab.descarga", true},
      {".informe.csv." + std::to_string(others.ended()) + "-0123456789ab.descarga.txt", true},
  };
  std::set<std::string> expected;
  for (const auto& c : cases) {
    write(folder_ / c.name, "x");
    if (c.stays) expected.insert(c.name);
  }
  // Neither a link nor a folder under one of our names is touched.
  const auto link = partial_name("enlace", others.ended(), "0123456789ab");
  // Link and folder both carry the ended pid and a proper token, so their file type is what spares
  // them.
  const auto directory = partial_name("carpeta", others.ended(), "0123456789ab");
  fs::create_symlink(folder_ / "informe.csv", folder_ / link);
  fs::create_directory(folder_ / directory);
  expected.insert(link);
  expected.insert(directory);

  // Before a new download: its own hidden file is not there yet.
  const auto next = partial_path(folder_, "otro.pdf");
  // Asking for the path did the clean-up and created nothing, so the new name is absent from the
  // folder. The pid can be read back from the name.
  EXPECT_EQ(partial_writer(next.filename().string()), ::getpid());
  EXPECT_EQ(names(), expected);
}

TEST_F(DownloadFolder, TheSweepAtStartClearsTemporariesAndPartialsOfEndedProcesses) {
  const OtherProcesses others;
  const auto own = folder_ / "propia";
  const auto downloads = folder_ / "descargas";
  fs::create_directories(own);
  fs::create_directories(downloads);
  // Builds names such as ".settings.json.4321.0.tmp", with the pid between the target's name and
  // the counter.
  const auto temporary = [](const std::string& target, pid_t pid) {
    return "." + target + "." + std::to_string(pid) + ".0.tmp";
  };
  std::ofstream(own / temporary("site-permissions.json", others.ended())) << "x";
  std::ofstream(own / temporary("settings.json", others.ended())) << "x";
  std::ofstream(own / temporary("settings.json", others.running())) << "x";
  std::ofstream(own / temporary("site-zoom.json", ::getpid())) << "x";
  std::ofstream(own / ".notas.tmp") << "x";
  std::ofstream(downloads / partial_name("a.zip", others.ended(), "0123456789ab")) << "x";
  std::ofstream(downloads / partial_name("b.zip", others.running(), "0123456789ab")) << "x";
  { const LeftoverSweep sweep({own}, downloads); }

  std::set<std::string> left;
  for (const auto& folder : {own, downloads}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      left.insert(entry.path().filename().string());
    }
  }
  // The three files of the ended process are gone, two temporaries and one partial. ".notas.tmp"
  // stays because it names no process.
  EXPECT_EQ(left, (std::set<std::string>{temporary("settings.json", others.running()),
                                         temporary("site-zoom.json", ::getpid()), ".notas.tmp",
                                         partial_name("b.zip", others.running(), "0123456789ab")}));
}

}  // namespace
}  // namespace kivo::shell::store
