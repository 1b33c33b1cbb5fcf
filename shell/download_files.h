// The download folder's side of a download: the hidden file it is written to, and the name it
// gets when complete, which never replaces anything already there.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

namespace kivo::shell::native {

// A hidden path in `folder`, beside where `name` will go, that no file has now.
std::filesystem::path partial_path(const std::filesystem::path& folder, std::string_view name);

// Gives the complete file at `partial` the first free name among `name`, "name (1)", "name (2)"…
// in its folder, never replacing a file, even one that appears meanwhile. The path it got, or
// the error number; on failure `partial` is left where it was.
std::expected<std::filesystem::path, int> publish_download(const std::filesystem::path& partial,
                                                           std::string_view name);

// Renames `from` to `to` only when nothing has the name `to`: 0, EEXIST when something does, or
// another error number.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kivo::shell::native
