// Helpers for the tests of remote pages' windows: a recording stand-in for the system's opener,
// real keys through the X server, and pictures of whole windows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace kivo::e2e {

// Puts a script named xdg-open first on PATH for the object's life; it records the arguments of
// every call instead of opening anything.
class RecordingOpener {
 public:
  RecordingOpener();
  ~RecordingOpener();
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  // One entry per call, with its arguments.
  std::vector<std::vector<std::string>> calls() const;

 private:
  std::filesystem::path root_;
  std::string saved_path_;
};

// Gives the window the keyboard, then types `keys` (xdotool key syntax) into it.
void press(shell::App& app, std::string_view label, std::string_view keys);
// Moves the pointer over the window's page and clicks `button` there.
void click(shell::App& app, std::string_view label, int button);

// A picture of the whole window as the X server shows it (menu bar, find bar and page), kept in
// the build's artifacts and in /tmp/kivo-shots.
void keep_window_picture(shell::App& app, std::string_view label, const std::string& name);

}  // namespace kivo::e2e
