/*
 * Hands addresses to the system's opener, with a substitute in its place, and checks both what the
 * call returns and what the started process saw. The opener runs on its own, so the tests wait for
 * its output before they compare it. PATH, signal actions and open descriptors belong to the whole
 * process, so the tests that change them here put them back right after the call, before an
 * assertion can leave the test early.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "recording_opener.h"
#include "server/server_address.h"
#include "server/settings.h"
#include "windows/browser_handoff.h"

namespace kivo::windows {
namespace {

TEST(BrowserHandoff, PassesTheAddressAsOneUnchangedArgument) {
  testing::RecordingOpener opener;
  // Quotes, spaces, `$(...)`, backticks and `|&` would each be split or run if the address passed
  // through a shell command line.
  const std::string tricky = "https://a.example/x y\"z';$(touch /tmp/kivo-pwned)`id`|&";
  ASSERT_TRUE(open_url(tricky));
  ASSERT_TRUE(open_url("second"));
  auto lines = opener.wait_for(2);
  // The two openers are separate processes and may write in either order; sorting puts
  // "1:https..." before "1:second" whichever ran first.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"1:" + tricky, "1:second"}));
  // A shell that expanded the `$(touch ...)` part would have created this file.
  EXPECT_FALSE(std::filesystem::exists("/tmp/kivo-pwned"));
}

TEST(BrowserHandoff, OpenExternalNormalisesFirst) {
  testing::RecordingOpener opener;
  ASSERT_TRUE(open_external("  Servidor.Example/app/ "));
  EXPECT_EQ(opener.wait_for(1), (std::vector<std::string>{"1:https://servidor.example/app"}));

  auto refused = open_external("servidor .example");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "La URL no es válida. Ejemplo: " + std::string(server::example_address));
  EXPECT_EQ(open_external("   ").error(), "Escribe la URL de tu KIVO.");
  // A refused address must start nothing. The pause gives a wrongly started opener time to add its
  // line, so that the count of one below means something.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(opener.wait_for(1).size(), 1u);
}

TEST(BrowserHandoff, ReportsAnOpenerThatCannotStart) {
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  const std::string old_path = getenv("PATH");
  testing::TempDir empty;
  setenv("PATH", empty.path().c_str(), 1);
  auto opened = open_url("https://a.example");
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(),
            "No se pudo abrir el navegador: " + server::os_error_description(ENOENT));
}

TEST(BrowserHandoff, RefusesAnAddressHoldingNul) {
  testing::RecordingOpener opener;
  // The length must be given: built from the bare literal, the string would stop after the 18
  // characters before the NUL and be an ordinary address. With 28 it holds the NUL and text after
  // it. Program arguments end at the first NUL, so such an address can't be passed on whole.
  auto refused = open_url(std::string("https://a.example/\0; rm -rf ~", 28));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "No se pudo abrir el navegador: " + server::os_error_description(EINVAL));
  // A valid start after the refused one: its line must be the only one recorded.
  ASSERT_TRUE(open_url("despues"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(opener.wait_for(1), (std::vector<std::string>{"1:despues"}));
}

// What a started child wrote to `path`, once it has written whole lines (it runs on its own).
std::optional<std::string> written_lines(const std::filesystem::path& path) {
  std::optional<std::string> text;
  // Polls for up to about 5 s (500 times 10 ms). On timeout it returns the last reading, which may
  // be nothing or an unfinished line, so the caller's comparison fails instead of hanging.
  for (int i = 0; i < 500; ++i) {
    text = testing::read_file(path);
    if (text && text->ends_with('\n')) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return text;
}

// The opener is looked up on PATH the way the shell and execvp do it.
TEST(BrowserHandoff, SearchesThePathLikeExecvp) {
  struct Case {
    const char* name;
    // What the first and the second directory on PATH hold under the opener's name: "" for
    // nothing, "dir", a script "0644" (not executable), "0755", or "bare" (no #! line).
    std::string first;
    std::string second;
    std::optional<int> error;  // nothing: started
  };
  // One unusable match doesn't end the search: a later directory can still supply the program, and
  // EACCES is reported only if none does. ENOENT means no match at all. A script without a #! line
  // is run by the shell, as execvp does when the kernel rejects the format.
  const std::vector<Case> cases = {
      {"nothing found", "", "", ENOENT},
      {"not executable", "0644", "", EACCES},
      {"a directory", "dir", "", EACCES},
      {"not executable, then one that is", "0644", "0755", std::nullopt},
      {"a directory, then a program", "dir", "0755", std::nullopt},
      {"a script without #! line", "bare", "", std::nullopt},
  };
  const std::string old_path = getenv("PATH");
  for (const auto& c : cases) {
    testing::TempDir dir;
    const auto log = dir.path() / "log";
    const std::string body = "printf '%s:%s\\n' \"$#\" \"$1\" >> '" + log.string() + "'\n";
    int n = 0;
    std::string path;
    for (const auto& kind : {c.first, c.second}) {
      const auto bin = dir.path() / ("bin" + std::to_string(n++));
      std::filesystem::create_directories(bin);
      // Gives ".../bin0:.../bin1". Both directories are on PATH even when one holds nothing, so
      // the search has to pass through it.
      path += (path.empty() ? "" : ":") + bin.string();
      const auto file = bin / system_opener;
      if (kind == "dir") std::filesystem::create_directory(file);
      if (kind == "0644" || kind == "0755") testing::write_file(file, "#!/bin/sh\n" + body);
      if (kind == "bare") testing::write_file(file, body);
      if (!kind.empty() && kind != "dir") {
        // A newly written file has no execute bit, so "0755" and "bare" need it set; "0644" is set
        // explicitly so the umask plays no part.
        std::filesystem::permissions(
            file, kind == "0644" ? std::filesystem::perms(0644) : std::filesystem::perms(0755));
      }
    }
    setenv("PATH", path.c_str(), 1);
    auto opened = open_url("https://a.example");
    setenv("PATH", old_path.c_str(), 1);
    if (c.error) {
      ASSERT_FALSE(opened) << c.name;
      EXPECT_EQ(opened.error(),
                "No se pudo abrir el navegador: " + server::os_error_description(*c.error))
          << c.name;
    } else {
      ASSERT_TRUE(opened) << c.name << ": " << opened.error();
      EXPECT_EQ(written_lines(log), "1:https://a.example\n") << c.name;
    }
  }
}

// Handled and ignored signals behave differently across exec: a handler falls back to the default,
// but SIG_IGN is inherited. The test below sets up both kinds.
void ignore_signal(int) {}

// The browser started through the opener lives on: it must not keep the program's descriptors
// (files opened without close-on-exec), nor its ignored, handled or blocked signals. And the
// program keeps no child of its own to wait for.
TEST(BrowserHandoff, TheOpenerGetsOnlyTheStandardStreamsAndDefaultSignals) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "bin");
  std::filesystem::create_symlink(KIVO_OPENER_PROBE, dir.path() / "bin" / system_opener);
  const auto report = dir.path() / "report";
  const auto go = dir.path() / "go";
  const std::string old_path = getenv("PATH");
  setenv("PATH", (dir.path() / "bin").c_str(), 1);
  setenv("KIVO_PROBE_REPORT", report.c_str(), 1);
  // Keeps the probe running after its report, so that waitpid below looks while the opener is
  // still alive.
  setenv("KIVO_PROBE_HOLD", go.c_str(), 1);

  const int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec
  // The leaked descriptor must lie outside 0 to 2, or the check of the probe's descriptor list
  // could not reveal it.
  ASSERT_GT(leaked, 2);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction handle {};
  handle.sa_handler = ignore_signal;
  struct sigaction old_pipe {};
  struct sigaction old_xfsz {};
  struct sigaction old_usr2 {};
  ::sigaction(SIGPIPE, &ignore, &old_pipe);
  ::sigaction(SIGXFSZ, &ignore, &old_xfsz);
  ::sigaction(SIGUSR2, &handle, &old_usr2);
  sigset_t blocked;
  sigset_t old_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigaddset(&blocked, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);

  auto opened = open_url("https://a.example/una ruta");
  // Cleared so that the value read after waitpid can't be left over from open_url.
  errno = 0;
  // Asks about any child without waiting: 0 would mean one still running, a positive number one
  // just reaped, and -1 with ECHILD that there is none.
  const pid_t waited = ::waitpid(-1, nullptr, WNOHANG);
  // Saved at once, since the restoring calls below may overwrite errno.
  const int wait_error = errno;

  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  ::sigaction(SIGXFSZ, &old_xfsz, nullptr);
  ::sigaction(SIGUSR2, &old_usr2, nullptr);
  ::close(leaked);
  setenv("PATH", old_path.c_str(), 1);

  ASSERT_TRUE(opened) << opened.error();
  // While the opener still runs, the program has no child left: nothing to reap, no zombie.
  EXPECT_EQ(waited, -1);
  EXPECT_EQ(wait_error, ECHILD);

  const auto seen = written_lines(report);
  // Lets the probe leave its waiting loop; done before the report is checked, so a failed check
  // doesn't keep it waiting.
  testing::write_file(go, "");
  unsetenv("KIVO_PROBE_REPORT");
  unsetenv("KIVO_PROBE_HOLD");
  ASSERT_TRUE(seen);
  EXPECT_NE(seen->find("fds: 0 1 2\n"), std::string::npos) << *seen;
  // Each bit stands for one signal. With the usual Linux numbers, an inherited mask would show
  // SIGUSR1 (10) and SIGTERM (15) as 4200 in hexadecimal.
  EXPECT_NE(seen->find("SigBlk:\t0000000000000000\n"), std::string::npos) << *seen;
  EXPECT_NE(seen->find("SigIgn:\t0000000000000000\n"), std::string::npos) << *seen;
  // The opener must not be a direct child of this process. The line end in the pattern keeps
  // process 12 from matching a parent 123.
  EXPECT_EQ(seen->find("ppid: " + std::to_string(::getpid()) + "\n"), std::string::npos) << *seen;
  EXPECT_NE(seen->find("args: 1 https://a.example/una ruta\n"), std::string::npos) << *seen;
}

}  // namespace
}  // namespace kivo::windows
