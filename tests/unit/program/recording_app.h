// An in-memory shell for the program's logic: records what the program asks of it and lets a
// test decide what fails.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/identity.h"
#include "shell/shell.h"

namespace kivo::testing {

class RecordingApp;

class RecordingWindow final : public shell::Window {
 public:
  RecordingWindow(RecordingApp& app, shell::WindowSpec spec) : app_(app), spec_(std::move(spec)) {}
  std::string_view label() const override { return spec_.label; }
  void eval(std::string script) override;
  void request_close() override;
  void request_focus() override;

  const shell::WindowSpec& spec() const { return spec_; }
  std::vector<std::string> scripts;
  int focus_requests = 0;
  int close_requests = 0;

 private:
  RecordingApp& app_;
  shell::WindowSpec spec_;
};

class RecordingApp final : public shell::App {
 public:
  explicit RecordingApp(std::filesystem::path config_dir) : config_dir_(std::move(config_dir)) {}

  shell::Window* window(std::string_view label) override;
  std::expected<void, std::string> create_window(const shell::WindowSpec& spec) override;
  std::expected<void, std::string> set_menu(const shell::Menu& menu) override;
  std::expected<std::filesystem::path, std::string> app_config_dir() override;
  const shell::PackageInfo& package_info() const override { return package_; }

  // Puts a window in place as if it had been created earlier, without logging it.
  RecordingWindow& open(const shell::WindowSpec& spec);
  RecordingWindow* find(std::string_view label);
  std::vector<std::string> labels() const;

  // What the program asked for, in order: "create main", "eval main", "close onboarding", ...
  std::vector<std::string> log;
  std::optional<shell::Menu> menu;
  std::optional<std::string> fail_create;      // every create_window fails with this
  std::optional<std::string> fail_menu;        // set_menu fails with this
  std::optional<std::string> fail_config_dir;  // app_config_dir fails with this
  // What settings.json held when each window was created; shows the store came first.
  std::vector<std::optional<std::string>> settings_at_create;

 private:
  std::filesystem::path config_dir_;
  shell::PackageInfo package_ = config::package_info();  // what the real shell reports
  std::map<std::string, std::unique_ptr<RecordingWindow>, std::less<>> windows_;
};

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::optional<std::string> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kivo::testing
