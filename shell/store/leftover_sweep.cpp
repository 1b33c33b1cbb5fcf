/*
 * Moves both arguments into the thread, so it needs nothing of the caller's, and sweeps the own
 * folders before the download folder, which is skipped when there is none.
 */
#include "shell/store/leftover_sweep.h"

#include "shell/store/atomic_file.h"
#include "shell/store/downloads.h"

namespace kivo::shell::store {

LeftoverSweep::LeftoverSweep(std::vector<std::filesystem::path> own_folders,
                             std::optional<std::filesystem::path> download_folder)
    : thread_([own_folders = std::move(own_folders), download_folder = std::move(download_folder)] {
        for (const auto& folder : own_folders) remove_abandoned_temporaries(folder);
        if (download_folder) remove_abandoned_partials(*download_folder);
      }) {}

}  // namespace kivo::shell::store
