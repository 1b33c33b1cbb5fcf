// Stands in for the system's opener: appends what its process inherited to the file named by
// KIVO_PROBE_REPORT, in one write: open descriptors, blocked and ignored signals (as
// /proc/self/status gives them), its parent and its arguments. With KIVO_PROBE_HOLD set it then
// stays until that file exists, or its folder has gone (the test's temporary folder, removed
// right after the test wrote the file), at most 20 s, so that the test sees it running.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::string report = "fds:";
  std::vector<int> fds;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const int fd = std::atoi(entry->d_name);
      if (fd != ::dirfd(dir)) fds.push_back(fd);
    }
    ::closedir(dir);
  }
  std::sort(fds.begin(), fds.end());
  for (const int fd : fds) report += " " + std::to_string(fd);
  report += "\n";

  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:")) report += line + "\n";
  }
  report += "ppid: " + std::to_string(::getppid()) + "\n";
  report += "args: " + std::to_string(argc - 1);
  for (int i = 1; i < argc; ++i) report += std::string(" ") + argv[i];
  report += "\n";

  const char* path = std::getenv("KIVO_PROBE_REPORT");
  if (path == nullptr) return 2;
  const int out = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0 || ::write(out, report.data(), report.size()) != static_cast<ssize_t>(report.size()))
    return 3;
  ::close(out);

  if (const char* hold = std::getenv("KIVO_PROBE_HOLD")) {
    const std::string folder = std::filesystem::path(hold).parent_path();
    for (int i = 0; i < 2000 && ::access(hold, F_OK) != 0 && ::access(folder.c_str(), F_OK) == 0;
         ++i) {
      ::usleep(10 * 1000);
    }
  }
  return 0;
}
