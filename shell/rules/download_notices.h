// What the user is told when a download ends.
#pragma once

#include <string>
#include <string_view>

#include "shell/store/downloads.h"

namespace kivo::shell::rules {

using store::DownloadFailure;

// What the notification says: its title, and a line under it.
std::string download_done_title(std::string_view file_name);
std::string download_saved_in(std::string_view folder);
std::string download_failed_title(std::string_view file_name);
std::string download_failure_reason(DownloadFailure failure);
inline constexpr std::string_view open_folder_label = "Abrir carpeta";

}  // namespace kivo::shell::rules
