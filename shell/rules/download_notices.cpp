#include "shell/rules/download_notices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace kivo::shell::rules {

std::string download_done_title(std::string_view file_name) {
  return "Descarga completada: " + std::string(file_name);
}

std::string download_saved_in(std::string_view folder) {
  return "Guardada en " + std::string(folder);
}

std::string download_failed_title(std::string_view file_name) {
  return "No se pudo descargar " + std::string(file_name);
}

std::string download_failure_reason(DownloadFailure failure) {
  switch (failure) {
    case DownloadFailure::network:
      return "La conexión se interrumpió antes de terminar.";
    case DownloadFailure::cancelled:
      return "La descarga se canceló.";
    case DownloadFailure::folder:
      return "No se pudo usar la carpeta de descargas.";
    case DownloadFailure::saving:
      return "No se pudo guardar el archivo en la carpeta de descargas.";
  }
  return "La descarga falló.";
}

std::string byte_size_text(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  constexpr std::array<const char*, 4> units = {"KB", "MB", "GB", "TB"};
  double size = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // What would round to "1024 KB" reads better in the next unit.
  while (size >= 1023.5 && unit + 1 < units.size()) {
    size /= 1024;
    ++unit;
  }
  std::array<char, 32> text{};
  if (unit == 0 || size >= 100) {
    std::snprintf(text.data(), text.size(), "%.0f %s", size, units.at(unit));
  } else {
    // A decimal comma, whatever the process's locale says.
    const auto tenths = static_cast<unsigned long long>(std::llround(size * 10));
    std::snprintf(text.data(), text.size(), "%llu,%llu %s", tenths / 10, tenths % 10,
                  units.at(unit));
  }
  return text.data();
}

std::string downloads_under_way_text(const DownloadsUnderWay& downloads) {
  std::string text = downloads.count == 1
                         ? "Descargando " + downloads.name + ": "
                         : "Descargando " + std::to_string(downloads.count) + " archivos: ";
  if (!downloads.total || *downloads.total == 0) return text + byte_size_text(downloads.received);
  const auto received = std::min(downloads.received, *downloads.total);
  const auto percent = received * 100 / *downloads.total;
  return text + std::to_string(percent) + " % (" + byte_size_text(received) + " de " +
         byte_size_text(*downloads.total) + ")";
}

}  // namespace kivo::shell::rules
