// A stand-in for the system's opener, placed first on PATH: it appends "<argc>:<first argument>"
// to a log, one line per start, written with one write so that concurrent openers never mix.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "recording_app.h"
#include "windows/browser_handoff.h"

namespace kivo::testing {

class RecordingOpener {
 public:
  RecordingOpener() : old_path_(getenv("PATH") ? getenv("PATH") : "") {
    const auto script = dir_.path() / windows::system_opener;
    write_file(script, "#!/bin/sh\nprintf '%s:%s\\n' \"$#\" \"$1\" >> '" + log().string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
  }
  ~RecordingOpener() { setenv("PATH", old_path_.c_str(), 1); }
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  std::filesystem::path log() const { return dir_.path() / "opened.log"; }

  // Waits until `count` starts are logged (the opener runs on its own), then returns the lines.
  std::vector<std::string> wait_for(std::size_t count) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) {
      lines = split(read_file(log()).value_or(""));
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }

 private:
  static std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }

  TempDir dir_;
  std::string old_path_;
};

}  // namespace kivo::testing
