// The page library's path helpers, with POSIX path rules.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::shell::bridge {

// "/a/b/c.txt" → "c.txt"; trailing separators are ignored; "/" → "". An extension given is
// dropped from the end unless it is the whole name.
std::string path_basename(std::string_view path, std::string_view ext = {});
// "/a/b/c" → "/a/b"; "/a" → "/"; "a" → "."; "a/b/" → "a".
std::string path_dirname(std::string_view path);
// The last dot and what follows it in the last component, "" when there is none or when the
// name starts with its only dot: "a.tar.gz" → ".gz", ".bashrc" → "".
std::string path_extname(std::string_view path);
bool path_is_absolute(std::string_view path);
// Each part is appended as std::filesystem does (an absolute part starts over), then the result
// is normalised.
std::string path_join(const std::vector<std::string>& parts);
// Lexical normalisation: "." and ".." resolved, repeated separators folded; "" → ".".
std::string path_normalize(std::string_view path);
// Joined onto the working directory and normalised, without a trailing separator.
std::string path_resolve(const std::vector<std::string>& parts, const std::filesystem::path& cwd);

}  // namespace kivo::shell::bridge
