#include "shell/rules/download_notices.h"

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

}  // namespace kivo::shell::rules
