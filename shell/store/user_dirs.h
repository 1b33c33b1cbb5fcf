// Where the application keeps its per-user files, and where the user's own folders are.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/platform.h"

namespace kivo::shell::store {

// The parts of the process environment that decide the per-user directories.
struct UserEnvironment {
  std::optional<std::string> xdg_config_home = {};
  std::optional<std::string> xdg_data_home = {};
  std::optional<std::string> xdg_cache_home = {};
  std::optional<std::string> home = {};         // $HOME
  std::optional<std::string> passwd_home = {};  // the user database's home directory
  // XDG_DOWNLOAD_DIR as user-dirs.dirs writes it ("$HOME/Descargas"), unquoted.
  std::optional<std::string> xdg_download_dir = {};
};

UserEnvironment current_user_environment();

// The user's home: $HOME when it is an absolute path, else the user database's entry.
std::optional<std::filesystem::path> home_dir(const UserEnvironment& env);

// The bases, without the identifier. freedesktop: $XDG_CONFIG_HOME, $XDG_DATA_HOME,
// $XDG_CACHE_HOME when absolute, else <home>/.config, <home>/.local/share, <home>/.cache;
// macOS: <home>/Library/Application Support (configuration and data) and <home>/Library/Caches.
std::optional<std::filesystem::path> config_base(Platform platform, const UserEnvironment& env);
std::optional<std::filesystem::path> data_base(Platform platform, const UserEnvironment& env);
std::optional<std::filesystem::path> cache_base(Platform platform, const UserEnvironment& env);

// The bases joined with the identifier; "unknown path" without a base.
std::expected<std::filesystem::path, std::string> app_config_dir(Platform platform,
                                                                 const UserEnvironment& env,
                                                                 std::string_view identifier);
std::expected<std::filesystem::path, std::string> app_data_dir(Platform platform,
                                                               const UserEnvironment& env,
                                                               std::string_view identifier);
std::expected<std::filesystem::path, std::string> app_cache_dir(Platform platform,
                                                                const UserEnvironment& env,
                                                                std::string_view identifier);
// macOS: <home>/Library/Logs/<identifier>; freedesktop: the data directory's "logs".
std::expected<std::filesystem::path, std::string> app_log_dir(Platform platform,
                                                              const UserEnvironment& env,
                                                              std::string_view identifier);

// The user's download folder: the XDG user directory DOWNLOAD when it names one (and not the
// home itself, which means "disabled"), else <home>/Downloads; <home>/Downloads on macOS.
std::optional<std::filesystem::path> download_dir(Platform platform, const UserEnvironment& env);

// The value of XDG_DOWNLOAD_DIR in the text of a user-dirs.dirs file, unquoted; nothing when the
// file does not set it.
std::optional<std::string> xdg_download_entry(std::string_view user_dirs_text);

}  // namespace kivo::shell::store
