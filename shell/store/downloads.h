// A download's file in the user's download folder: the name it gets, the hidden file it is
// written to, and the move to its own name when complete, which never replaces anything there.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kivo::shell::store {

// Longest name, in bytes, that a download keeps: room is left for " (n)" and for the hidden name
// it is written under, within the 255 bytes that file systems allow.
inline constexpr std::size_t max_download_name = 200;

// The name a server or page suggests, made safe as one file name in the download folder: path
// separators, control and text-direction characters and invalid UTF-8 removed, then leading dots
// and white space at both ends; shortened to max_download_name bytes keeping the extension;
// "descarga" when nothing is left.
std::string safe_download_name(std::string_view suggested);

// The n-th name tried for a download: the name itself for 0, else "informe (n).csv".
std::string numbered_name(std::string_view name, unsigned n);

// The hidden name beside the download's own under which it is written until complete:
// ".informe.csv.<token>.descarga".
std::string partial_name(std::string_view name, std::string_view token);

enum class DownloadFailure { network, cancelled, folder, saving };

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

}  // namespace kivo::shell::store
