// How a download is named in the user's download folder, and what the user is told when it ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kivo::shell::native {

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

// What the notification says: its title, and a line under it.
std::string download_done_title(std::string_view file_name);
std::string download_saved_in(std::string_view folder);
std::string download_failed_title(std::string_view file_name);
std::string download_failure_reason(DownloadFailure failure);
inline constexpr std::string_view open_folder_label = "Abrir carpeta";

}  // namespace kivo::shell::native
