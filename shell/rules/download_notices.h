// What the user is told while a download goes on and when it ends.
#pragma once

#include <cstdint>
#include <optional>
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

// A size as people read it: "512 bytes", "64 KB", "1,5 MB", "2,3 GB".
std::string byte_size_text(std::uint64_t bytes);

// The downloads of one window under way, together.
struct DownloadsUnderWay {
  int count = 0;
  std::string name;  // of the only one, when count is 1
  std::uint64_t received = 0;
  // What the servers announced for all of them; nothing when any did not.
  std::optional<std::uint64_t> total;
};
// "Descargando informe.csv: 45 % (1,2 MB de 2,6 MB)", "Descargando 3 archivos: 4,1 MB".
std::string downloads_under_way_text(const DownloadsUnderWay& downloads);
inline constexpr std::string_view cancel_label = "Cancelar";

}  // namespace kivo::shell::rules
