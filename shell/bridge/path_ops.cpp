/*
 * Splits, joins and normalises paths as text without looking at the file system, so symbolic links
 * are not followed and a path need not exist. The splitting functions work on the string itself;
 * join, normalize and resolve go through std::filesystem::path and share one normalising step.
 */
#include "shell/bridge/path_ops.h"

namespace kivo::shell::bridge {

namespace {

// A path made of separators alone keeps one, so "///" becomes "/".
std::string_view without_trailing_separators(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string without_trailing_separator(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string normal_or_dot(const std::filesystem::path& path) {
  auto normal = path.lexically_normal().string();
  return normal.empty() ? "." : normal;
}

}  // namespace

std::string path_basename(std::string_view path, std::string_view ext) {
  path = without_trailing_separators(path);
  if (path == "/") return {};
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos) {
    path = path.substr(slash + 1);
  }
  if (!ext.empty() && path.size() > ext.size() && path.ends_with(ext)) {
    path.remove_suffix(ext.size());
  }
  return std::string(path);
}

std::string path_dirname(std::string_view path) {
  if (path.empty()) return ".";
  path = without_trailing_separators(path);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  auto dir = path.substr(0, slash);
  // Repeated separators can remain after the cut: "a//b" leaves "a/", which becomes "a".
  dir = without_trailing_separators(dir);
  return dir.empty() ? "/" : std::string(dir);
}

std::string path_extname(std::string_view path) {
  const auto name = path_basename(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

bool path_is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string path_join(const std::vector<std::string>& parts) {
  std::filesystem::path joined;
  for (const auto& part : parts) joined /= part;
  return normal_or_dot(joined);
}

std::string path_normalize(std::string_view path) {
  return normal_or_dot(std::filesystem::path(path));
}

std::string path_resolve(const std::vector<std::string>& parts, const std::filesystem::path& cwd) {
  std::filesystem::path joined = cwd;
  for (const auto& part : parts) joined /= part;
  // Normalising can leave a separator at the end: "a/b/.." on "/w" gives "/w/a/", returned as
  // "/w/a".
  return without_trailing_separator(normal_or_dot(joined));
}

}  // namespace kivo::shell::bridge
