/*
 * Works out the per-user directories from a UserEnvironment, a snapshot that
 * current_user_environment takes from the process. The path functions read only their arguments,
 * so the same snapshot and platform give the same paths. A base comes from an absolute XDG
 * variable or from the home directory, and the application's identifier is then appended. An
 * unknown home travels as nullopt through the bases and becomes an error in with_identifier.
 */
#include "shell/store/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace kivo::shell::store {

namespace {

// The value is copied because a later change to the environment may invalidate the pointer from
// getenv. An unset variable gives nullopt and an empty one an empty string, though absolute()
// turns both away.
std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> passwd_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no size, hence the fallback.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 also when the user has no entry; only the null `found` tells that case
  // apart.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return std::nullopt;
  }
  // pw_dir points into `buffer`, so the text has to be copied before the function returns.
  return std::string(found->pw_dir);
}

// A relative or empty variable is ignored, as the XDG base directory rules ask.
std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

std::optional<std::filesystem::path> below_home(const UserEnvironment& env,
                                                const std::filesystem::path& relative) {
  if (auto home = home_dir(env)) return *home / relative;
  return std::nullopt;
}

std::optional<std::filesystem::path> xdg_or_home(const std::optional<std::string>& xdg,
                                                 const UserEnvironment& env,
                                                 const std::filesystem::path& relative) {
  // XDG_CONFIG_HOME set to "conf" is relative, so the result is <home>/.config just as if it were
  // unset.
  if (auto base = absolute(xdg)) return base;
  return below_home(env, relative);
}

std::expected<std::filesystem::path, std::string> with_identifier(
    const std::optional<std::filesystem::path>& base, std::string_view identifier) {
  if (!base) return std::unexpected("unknown path");
  return *base / identifier;
}

// A file that cannot be opened gives nullopt, while an empty one gives empty text.
std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

UserEnvironment current_user_environment() {
  UserEnvironment env{.xdg_config_home = env_value("XDG_CONFIG_HOME"),
                      .xdg_data_home = env_value("XDG_DATA_HOME"),
                      .xdg_cache_home = env_value("XDG_CACHE_HOME"),
                      .home = env_value("HOME"),
                      .passwd_home = passwd_home()};
  // This has to follow the filling of env: config_base needs the XDG and home values to find
  // user-dirs.dirs. Without the file, xdg_download_dir stays unset and download_dir uses its
  // default.
  if (this_platform == Platform::freedesktop) {
    if (auto config = config_base(this_platform, env)) {
      if (auto text = read_text(*config / "user-dirs.dirs")) {
        env.xdg_download_dir = xdg_download_entry(*text);
      }
    }
  }
  return env;
}

std::optional<std::filesystem::path> home_dir(const UserEnvironment& env) {
  if (auto home = absolute(env.home)) return home;
  return absolute(env.passwd_home);
}

std::optional<std::filesystem::path> config_base(Platform platform, const UserEnvironment& env) {
  if (platform == Platform::macos) return below_home(env, "Library/Application Support");
  return xdg_or_home(env.xdg_config_home, env, ".config");
}

std::optional<std::filesystem::path> data_base(Platform platform, const UserEnvironment& env) {
  if (platform == Platform::macos) return config_base(platform, env);
  return xdg_or_home(env.xdg_data_home, env, ".local/share");
}

std::optional<std::filesystem::path> cache_base(Platform platform, const UserEnvironment& env) {
  if (platform == Platform::macos) return below_home(env, "Library/Caches");
  return xdg_or_home(env.xdg_cache_home, env, ".cache");
}

std::expected<std::filesystem::path, std::string> app_config_dir(Platform platform,
                                                                 const UserEnvironment& env,
                                                                 std::string_view identifier) {
  return with_identifier(config_base(platform, env), identifier);
}

std::expected<std::filesystem::path, std::string> app_data_dir(Platform platform,
                                                               const UserEnvironment& env,
                                                               std::string_view identifier) {
  return with_identifier(data_base(platform, env), identifier);
}

std::expected<std::filesystem::path, std::string> app_cache_dir(Platform platform,
                                                                const UserEnvironment& env,
                                                                std::string_view identifier) {
  return with_identifier(cache_base(platform, env), identifier);
}

std::expected<std::filesystem::path, std::string> app_log_dir(Platform platform,
                                                              const UserEnvironment& env,
                                                              std::string_view identifier) {
  if (platform == Platform::macos)
    return with_identifier(below_home(env, "Library/Logs"), identifier);
  // The error of an unknown base is passed on as it is. With the home /home/ana, no XDG variable
  // and the identifier "app", the result is /home/ana/.local/share/app/logs.
  auto dir = app_data_dir(platform, env, identifier);
  if (!dir) return dir;
  return *dir / "logs";
}

std::optional<std::filesystem::path> download_dir(Platform platform, const UserEnvironment& env) {
  // The home is needed even when the entry is an absolute path, because the entry is compared with
  // it below.
  const auto home = home_dir(env);
  if (!home) return std::nullopt;
  if (platform == Platform::freedesktop && env.xdg_download_dir) {
    // user-dirs.dirs names a folder as "$HOME/…" or as an absolute path.
    std::string_view value = *env.xdg_download_dir;
    // Stays empty for a value in neither form, such as "Descargas", which then leads to the
    // default folder.
    std::optional<std::filesystem::path> named;
    if (value.starts_with("$HOME/")) {
      // All six characters of "$HOME/" are dropped, slash included: joining a path with one that
      // starts with "/" would discard the home. With /home/ana, "$HOME/Descargas" gives
      // /home/ana/Descargas.
      named = *home / value.substr(6);
    } else if (value.starts_with('/')) {
      named = std::filesystem::path(value);
    }
    // lexically_normal keeps a trailing slash, so /home/ana and /home/ana/ compare as different
    // and both spellings are tested. The value "$HOME/" yields the second one.
    if (named && named->lexically_normal() != home->lexically_normal() &&
        named->lexically_normal() != (*home / "").lexically_normal()) {
      return named;
    }
  }
  return *home / "Downloads";
}

std::optional<std::string> xdg_download_entry(std::string_view text) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The line is taken off the text before any `continue`, so each turn advances and the loop
    // ends. A last line without a newline is handled too.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
    // Comment lines and other folders' entries drop out here, since the key must open the line and
    // be followed directly by the value.
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    // The carriage return is trimmed as well, or the closing quote of a line ending in CR LF would
    // not be found.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
      line.remove_suffix(1);
    }
    // The size test covers a lone quote, which is both first and last character and would make
    // size() - 2 wrap around.
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    line = line.substr(1, line.size() - 2);
    // Only \" and \\ are escaped in this file.
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Steps over the backslash so that the next character is taken literally: a\"b becomes a"b.
      // A backslash at the very end has nothing to escape and is kept.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    found = std::move(value);  // the last assignment wins, as in the shell that reads the file
  }
  return found;
}

}  // namespace kivo::shell::store
