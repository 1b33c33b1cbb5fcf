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
// the old one's permission bits; a new file gets `new_file_mode` less the umask. Temporary files
// left behind by processes that no longer run are removed on the way. Returns the errno of a
// failure.
std::expected<void, int> replace_file(const std::filesystem::path& path, std::string_view bytes,
                                      mode_t new_file_mode = 0666);

}  // namespace kivo::shell::store
