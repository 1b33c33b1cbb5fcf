// Replacing a small file so that a reader, or the next start after a crash, finds either the old
// content or the new, never a mix.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

namespace kivo::shell::native {

// Writes `bytes` to a temporary file beside `target`, flushes it and renames it over the target,
// then flushes the folder. The error number of the step that failed; the old file stays then.
std::expected<void, int> replace_file_atomically(const std::filesystem::path& target,
                                                 std::string_view bytes);

}  // namespace kivo::shell::native
