// The process that a file we leave while writing is named after: hidden partial downloads and the
// temporary files of atomic writes carry their writer's pid, so that a later run can tell the
// files of a killed writer from those of one still at work.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace kivo::shell::store {

// False only when no process has that pid any more. A process we may not signal, or a pid
// taken again by another program, counts as running: its files are left alone.
bool process_running(pid_t pid);

// The pid written in decimal as `digits`, without sign or leading zeros; nothing otherwise.
std::optional<pid_t> pid_in_name(std::string_view digits);

}  // namespace kivo::shell::store
