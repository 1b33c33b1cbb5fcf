// Reading and atomically replacing a small file, with the care a user's own dotfiles need: the
// settings file, and the files the shell keeps for itself (trusted certificates, site
// permissions).
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::shell::store {

// The whole content of a regular file (through symbolic links); nothing when the path is
// missing, unreadable or anything but a regular file. A named pipe or a device is never opened
// for blocking reads.
std::optional<std::string> read_regular_file(const std::filesystem::path& path);

// Replaces the file's content atomically: a temporary file in the same directory, flushed and
// renamed over the file, so that a failure at any point leaves the old content whole. A symbolic
// link is followed and its final target replaced, so the link stays a link. The new file keeps
// the old one's permission bits, a new file gets `new_file_mode` less the umask, and either way
// its owner may read and write it. Temporary files that processes no longer running left beside
// it are removed on the way. Returns the errno of a failure.
std::expected<void, int> replace_file(const std::filesystem::path& path, std::string_view bytes,
                                      mode_t new_file_mode = 0666);

// Where a write to `path` really goes: the final target of a chain of symbolic links when that
// is a regular file or nothing yet, otherwise the path itself. So a link never leads a save to
// replace a directory, a device or a pipe elsewhere.
std::expected<std::filesystem::path, int> write_target(const std::filesystem::path& path);

// Removes from `dir` the temporary files of every replace_file whose process no longer runs:
// what a kill in the middle of a write leaves, for the folders the application keeps its files in.
void remove_abandoned_temporaries(const std::filesystem::path& dir);

}  // namespace kivo::shell::store
