// A rename that never replaces what has the new name: for finished downloads and for files set
// aside.
#pragma once

#include <filesystem>

namespace kivo::shell::store {

// Renames `from` to `to` only when nothing has the name `to`: 0, EEXIST when something does, or
// another error number.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kivo::shell::store
