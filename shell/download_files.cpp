/*
 * Covers the two ends of a download's life on disk: partial_path picks the hidden file to write
 * to, and publish_download later renames it, within the same folder, to the first numbered name
 * that rename_no_replace finds free.
 */
#include "shell/download_files.h"

#include <cerrno>
#include <random>
#include <string>

#include "shell/downloads.h"

namespace kivo::shell::native {

namespace {

// Past this many names taken, something is wrong with the folder rather than busy.
constexpr unsigned most_names_tried = 10000;

std::string random_token() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 15);
  std::string token;
  for (int i = 0; i < 12; ++i) token += "0123456789abcdef"[digit(device)];
  return token;
}

}  // namespace

std::filesystem::path partial_path(const std::filesystem::path& folder, std::string_view name) {
  for (;;) {
    auto path = folder / partial_name(name, random_token());
    std::error_code ignored;
    // symlink_status doesn't follow links, so a dangling link counts as taken too.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) return path;
  }
}

std::expected<std::filesystem::path, int> publish_download(const std::filesystem::path& partial,
                                                           std::string_view name) {
  const auto folder = partial.parent_path();
  for (unsigned n = 0; n < most_names_tried; ++n) {
    auto target = folder / numbered_name(name, n);
    // The rename itself is the test for a free name, leaving no gap between checking and taking
    // it. With "informe.csv" and "informe (1).csv" taken, n reaches 2.
    const int error = rename_no_replace(partial, target);
    if (error == 0) return target;
    if (error != EEXIST) return std::unexpected(error);
  }
  return std::unexpected(EEXIST);
}

}  // namespace kivo::shell::native
