/*
 * Works out the per-user base directories and appends the application's identifier.
 * current_user_environment gathers the process environment and the user database entry into a
 * plain struct. The path functions compute from that struct and not from the live environment, so
 * equal values give equal paths. Nothing here creates a directory or checks that one exists.
 */
#include "shell/config_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace kivo::shell::native {

namespace {

// An unset variable gives nullopt and an empty one an empty string; absolute() turns both into no
// value.
std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> passwd_home() {
  // sysconf gives -1 when the system names no limit, hence the fallback size.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry is reported as return value 0 with found left null, so both are
  // tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return std::nullopt;
  }
  // pw_dir points into buffer, which is freed on return, so the text is copied.
  return std::string(found->pw_dir);
}

// A relative or empty variable is ignored, as the XDG base directory rules ask.
std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

#ifndef __APPLE__
std::optional<std::filesystem::path> xdg_or_home(const std::optional<std::string>& xdg,
                                                 const UserEnvironment& env,
                                                 const std::filesystem::path& below_home) {
  // Home matters only when the variable is unusable: "/cfg" is taken even without a home, while
  // "cfg" with home "/home/u" and ".config" gives "/home/u/.config".
  if (auto base = absolute(xdg)) return base;
  if (auto home = home_dir(env)) return *home / below_home;
  return std::nullopt;
}
#endif

std::expected<std::filesystem::path, std::string> with_identifier(
    const std::optional<std::filesystem::path>& base, std::string_view identifier) {
  // A missing base is the one error reported here, and it passes unchanged through the three app_
  // functions.
  if (!base) return std::unexpected("unknown path");
  return *base / identifier;
}

}  // namespace

UserEnvironment current_user_environment() {
  return {.xdg_config_home = env_value("XDG_CONFIG_HOME"),
          .xdg_data_home = env_value("XDG_DATA_HOME"),
          .xdg_cache_home = env_value("XDG_CACHE_HOME"),
          .home = env_value("HOME"),
          .passwd_home = passwd_home()};
}

// The user database's entry must pass the same test, so a returned home always starts with '/'.
std::optional<std::filesystem::path> home_dir(const UserEnvironment& env) {
  if (auto home = absolute(env.home)) return home;
  return absolute(env.passwd_home);
}

#ifdef __APPLE__
std::optional<std::filesystem::path> config_base(const UserEnvironment& env) {
  if (auto home = home_dir(env)) return *home / "Library/Application Support";
  return std::nullopt;
}
std::optional<std::filesystem::path> data_base(const UserEnvironment& env) {
  return config_base(env);
}
std::optional<std::filesystem::path> cache_base(const UserEnvironment& env) {
  if (auto home = home_dir(env)) return *home / "Library/Caches";
  return std::nullopt;
}
#else
std::optional<std::filesystem::path> config_base(const UserEnvironment& env) {
  return xdg_or_home(env.xdg_config_home, env, ".config");
}
std::optional<std::filesystem::path> data_base(const UserEnvironment& env) {
  return xdg_or_home(env.xdg_data_home, env, ".local/share");
}
std::optional<std::filesystem::path> cache_base(const UserEnvironment& env) {
  return xdg_or_home(env.xdg_cache_home, env, ".cache");
}
#endif

std::expected<std::filesystem::path, std::string> app_config_dir(const UserEnvironment& env,
                                                                 std::string_view identifier) {
  return with_identifier(config_base(env), identifier);
}

std::expected<std::filesystem::path, std::string> app_data_dir(const UserEnvironment& env,
                                                               std::string_view identifier) {
  return with_identifier(data_base(env), identifier);
}

std::expected<std::filesystem::path, std::string> app_cache_dir(const UserEnvironment& env,
                                                                std::string_view identifier) {
  return with_identifier(cache_base(env), identifier);
}

}  // namespace kivo::shell::native
