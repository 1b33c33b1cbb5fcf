// Serving the packaged files to local pages.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "shell/context.h"

namespace kivo::shell::bridge {

struct ServedAsset {
  std::string content_type;
  std::string body;  // decompressed
};

// The lookup rules: a trailing "/" is dropped; an empty path serves "index.html"; a path that is
// not a key is tried with ".html", then "/index.html" appended, and otherwise answered with
// "index.html". Paths may be given with or without the leading "/".
const Asset* find_asset(std::span<const Asset> assets, std::string_view path);

// Finds and decompresses. Fails only when the table has no index page or the data is corrupt.
std::expected<ServedAsset, std::string> serve_asset(std::span<const Asset> assets,
                                                    std::string_view path);

}  // namespace kivo::shell::bridge
