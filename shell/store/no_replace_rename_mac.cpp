// macOS: renamex_np with RENAME_EXCL; a hard link and an unlink where the file system does not
// support that flag.
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "shell/store/downloads.h"

namespace kivo::shell::store {

int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0) return 0;
  if (errno != ENOTSUP && errno != EINVAL) return errno;
  // link() fails with EEXIST rather than replace; then only the old name goes.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace kivo::shell::store
