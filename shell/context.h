// The build-time context: everything the shell needs that is fixed when the application is built.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::shell {

struct PackageInfo {
  std::string name;        // product name, also the application's display name
  std::string version;     // semantic version, dotted
  std::string identifier;  // reverse-domain, names the per-user directories
  std::string package_name;
  std::string description;
  std::string authors;
};

// One packaged file, compressed with Brotli at build time.
struct Asset {
  std::string_view key;           // "/index.html"
  std::string_view content_type;  // "text/html", ...
  std::span<const std::uint8_t> brotli;
};

// Whether a page is one of our own, served from the packaged assets, or anybody else's.
enum class Origin { local, remote };

// The page permissions, resolved at build time: which operation each window's pages may call.
struct PermissionEntry {
  std::string key;
  Origin context = Origin::local;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
};

struct PermissionTable {
  std::vector<PermissionEntry> entries;
};

// A decoded RGBA image, row-major, 4 bytes per pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
};

struct Context {
  PackageInfo package;
  std::span<const Asset> assets;
  std::string script_csp_hash;  // "'sha256-…'" of the page script; no policy uses it by default
  Image window_icon;
  PermissionTable permissions;
  // Set only in a development build: the pages of the connection windows come from here.
  std::optional<std::string> dev_url;
};

}  // namespace kivo::shell
