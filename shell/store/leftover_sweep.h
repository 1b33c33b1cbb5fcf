// What killed runs leave behind, removed once at start on a thread of its own, so that a large
// download folder never holds up the first window: the temporary files of atomic writes in the
// application's own folders, and hidden partial downloads in the download folder. Only files of
// processes that no longer run go.
#pragma once

#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace kivo::shell::store {

class LeftoverSweep {
 public:
  // `own_folders`: where the application writes its files atomically (configuration, data).
  LeftoverSweep(std::vector<std::filesystem::path> own_folders,
                std::optional<std::filesystem::path> download_folder);
  LeftoverSweep(const LeftoverSweep&) = delete;
  LeftoverSweep& operator=(const LeftoverSweep&) = delete;
  // Waits for the sweep to end.
  ~LeftoverSweep() = default;

 private:
  std::jthread thread_;
};

}  // namespace kivo::shell::store
