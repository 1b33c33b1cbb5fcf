// Files that the shell keeps for itself (trusted certificates, permission answers), replaced
// whole so that a failure at any point leaves the previous content as it was.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::shell {

// Writes a temporary file beside the target with `mode` (before the umask), flushes it to disk,
// renames it over the target and flushes the directory. The error number on failure; the
// temporary file is gone then.
std::expected<void, int> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                      mode_t mode);

// The whole content of a regular file; nothing when it is missing, unreadable or not regular.
std::optional<std::string> read_small_file(const std::filesystem::path& path);

}  // namespace kivo::shell
