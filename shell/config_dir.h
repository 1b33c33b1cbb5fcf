// Where the application keeps its per-user files.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::shell::native {

// The parts of the process environment that decide the per-user directories.
struct UserEnvironment {
  std::optional<std::string> xdg_config_home = {};
  std::optional<std::string> xdg_data_home = {};
  std::optional<std::string> xdg_cache_home = {};
  std::optional<std::string> home = {};         // $HOME
  std::optional<std::string> passwd_home = {};  // the user database's home directory
};

UserEnvironment current_user_environment();

// The user's home: $HOME when it is an absolute path, else the user database's entry.
std::optional<std::filesystem::path> home_dir(const UserEnvironment& env);

// Linux: $XDG_CONFIG_HOME (when absolute), else <home>/.config; macOS:
// <home>/Library/Application Support. Joined with the identifier. "unknown path" without a base.
std::expected<std::filesystem::path, std::string> app_config_dir(const UserEnvironment& env,
                                                                 std::string_view identifier);
// Linux: $XDG_DATA_HOME (when absolute), else <home>/.local/share; macOS as the config dir.
std::expected<std::filesystem::path, std::string> app_data_dir(const UserEnvironment& env,
                                                               std::string_view identifier);
// Linux: $XDG_CACHE_HOME (when absolute), else <home>/.cache; macOS: <home>/Library/Caches.
std::expected<std::filesystem::path, std::string> app_cache_dir(const UserEnvironment& env,
                                                                std::string_view identifier);

// The bases themselves, without the identifier.
std::optional<std::filesystem::path> config_base(const UserEnvironment& env);
std::optional<std::filesystem::path> data_base(const UserEnvironment& env);
std::optional<std::filesystem::path> cache_base(const UserEnvironment& env);

}  // namespace kivo::shell::native
