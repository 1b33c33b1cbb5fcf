/*
 * Carries out the shell's window, menu and configuration requests in memory. Requests are written
 * to one shared log, which gives their order across windows, while each window also keeps its own
 * scripts and counts. Failures set by a test are returned after the request is logged, so a failed
 * attempt can still be seen.
 */
#include "recording_app.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kivo::testing {

void RecordingWindow::eval(std::string script) {
  app_.log.push_back("eval " + spec_.label);
  scripts.push_back(std::move(script));
}
// Only records the wish: the window stays in the app, so find and labels still return it
// afterwards.
void RecordingWindow::request_close() {
  app_.log.push_back("close " + spec_.label);
  ++close_requests;
}
void RecordingWindow::request_focus() {
  app_.log.push_back("focus " + spec_.label);
  ++focus_requests;
}

shell::Window* RecordingApp::window(std::string_view label) { return find(label); }

// Returns null for an unknown label. The map's transparent comparison lets a string_view be looked
// up without building a string.
RecordingWindow* RecordingApp::find(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

// Sorted by label, as the map keeps them, not in order of creation.
std::vector<std::string> RecordingApp::labels() const {
  std::vector<std::string> out;
  out.reserve(windows_.size());
  for (const auto& [label, _] : windows_) out.push_back(label);
  return out;
}

// Replaces a window that already has this label, which ends the life of the old object and of
// references to it.
RecordingWindow& RecordingApp::open(const shell::WindowSpec& spec) {
  auto& slot = windows_[spec.label];
  slot = std::make_unique<RecordingWindow>(*this, spec);
  return *slot;
}

std::expected<void, std::string> RecordingApp::create_window(const shell::WindowSpec& spec) {
  log.push_back("create " + spec.label);
  // Read before the failure check, so a failed creation also leaves an entry; it is nullopt if the
  // file doesn't exist yet.
  settings_at_create.push_back(read_file(config_dir_ / "settings.json"));
  if (fail_create) return std::unexpected(*fail_create);
  // The program should focus an existing window, so a second creation is a mistake in its logic
  // and throws instead of returning an error it might handle.
  if (find(spec.label)) throw std::logic_error("second window labelled " + spec.label);
  open(spec);
  return {};
}

std::expected<void, std::string> RecordingApp::set_menu(const shell::Menu& m) {
  log.push_back("menu");
  // On failure a menu installed earlier stays in place.
  if (fail_menu) return std::unexpected(*fail_menu);
  menu = m;
  return {};
}

std::expected<std::filesystem::path, std::string> RecordingApp::app_config_dir() {
  if (fail_config_dir) return std::unexpected(*fail_config_dir);
  return config_dir_;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kivo-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters, so it needs the string's own buffer.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, a failed removal can't throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing file or a directory gives nullopt, while an empty file gives an empty string.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kivo::testing
