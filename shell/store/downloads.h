// A download's file in the user's download folder: the name it gets, the hidden file it is
// written to, and the move to its own name when complete, which never replaces anything there.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/store/no_replace_rename.h"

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
// ".informe.csv.<pid>-<token>.descarga", after the process that writes it, so that what a killed
// run leaves can be told from a download under way.
std::string partial_name(std::string_view name, pid_t writer, std::string_view token);
// The writer's pid when `file_name` is one of those hidden names, or the engine's own file
// beside one ("….descarga.wkdownload"); nothing for any other name.
std::optional<pid_t> partial_writer(std::string_view file_name);

enum class DownloadFailure { network, cancelled, folder, saving };

// A hidden path in `folder`, beside where `name` will go, that no file has now. Hidden files that
// downloads of processes no longer running left in the folder are removed first.
std::filesystem::path partial_path(const std::filesystem::path& folder, std::string_view name);

// Removes from `folder` the hidden files of downloads whose process no longer runs (a crash, a
// kill); those of running processes, this one included, stay.
void remove_abandoned_partials(const std::filesystem::path& folder);

// Gives the complete file at `partial` the first free name among `name`, "name (1)", "name (2)"…
// in its folder, never replacing a file, even one that appears meanwhile. The path it got, or
// the error number; on failure `partial` is left where it was.
std::expected<std::filesystem::path, int> publish_download(const std::filesystem::path& partial,
                                                           std::string_view name);

}  // namespace kivo::shell::store
