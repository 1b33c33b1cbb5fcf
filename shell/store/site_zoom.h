// How far the user zoomed the pages of each site (Ctrl+plus, Ctrl+minus), so that they come back
// at that size in any window and after a restart; Ctrl+0 forgets it.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/store/kept_file.h"

namespace kivo::shell::store {

// The levels kept: those the zoom keys reach.
inline constexpr double smallest_zoom = 0.25;
inline constexpr double largest_zoom = 5.0;

class SiteZoom {
 public:
  // The origin's level; 1 for a site the user did not zoom.
  double level(std::string_view origin) const;
  // Remembers the level for the origin; 1 (or a level out of range) forgets the site.
  void set(const std::string& origin, double level);
  const std::map<std::string, double, std::less<>>& levels() const { return levels_; }
  friend bool operator==(const SiteZoom&, const SiteZoom&) = default;

 private:
  std::map<std::string, double, std::less<>> levels_;
};

// The file's text: {"version": 1, "sites": {"<origin>": 1.25, ...}}. Parsing keeps the levels
// of canonical web origins within the range and skips the rest; nothing for text that is not such
// an object at all (a damaged file).
std::string serialise_site_zoom(const SiteZoom& zoom);
std::optional<SiteZoom> parse_site_zoom(std::string_view text);

inline constexpr std::string_view site_zoom_file = "site-zoom.json";
inline constexpr std::size_t site_zoom_limit = std::size_t{1} << 20;

// A missing, damaged or unreadable file gives no levels.
SiteZoom load_site_zoom(const std::filesystem::path& file);

struct ZoomChange {
  std::string origin;
  double level;  // 1 forgets the site
};
// Applies the changes to what the file holds at this moment, under the kept files' lock, and
// writes it. The error in Spanish, for the user.
std::expected<Kept<SiteZoom>, std::string> store_site_zoom(const std::filesystem::path& file,
                                                           std::span<const ZoomChange> changes);

}  // namespace kivo::shell::store
