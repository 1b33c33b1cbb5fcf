/*
 * Keeps a zoom level per origin and moves it to and from JSON through the kept-file helpers.
 * Levels parsed from the file and levels applied as changes both pass through SiteZoom::set, which
 * enforces the range and drops a level of 1. The map therefore holds only levels that differ from
 * the default, and level() supplies 1 for other origins.
 */
#include "shell/store/site_zoom.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "shell/store/site_keys.h"

namespace kivo::shell::store {

namespace {

// Levels come back from the engine as floats: nearer than this is the same level.
constexpr double tolerance = 0.005;

// The range is widened by the tolerance so that a limit that comes back slightly off is still
// kept: 0.2499 passes, 0.24 does not. A level of 1.004 counts as 1 and is not kept, nor are NaN
// and the infinities.
bool keepable(double level) {
  return std::isfinite(level) && level >= smallest_zoom - tolerance &&
         level <= largest_zoom + tolerance && std::abs(level - 1.0) >= tolerance;
}

}  // namespace

double SiteZoom::level(std::string_view origin) const {
  const auto found = levels_.find(origin);
  return found == levels_.end() ? 1.0 : found->second;
}

void SiteZoom::set(const std::string& origin, double level) {
  if (keepable(level)) {
    levels_[origin] = level;
  } else {
    // Erasing an origin that has no entry does nothing, so resetting an unzoomed site is harmless.
    levels_.erase(origin);
  }
}

std::string serialise_site_zoom(const SiteZoom& zoom) {
  nlohmann::json sites = nlohmann::json::object();
  for (const auto& [origin, level] : zoom.levels()) sites[origin] = level;
  return nlohmann::json{{"version", 1}, {"sites", sites}}.dump(2) + "\n";
}

std::optional<SiteZoom> parse_site_zoom(std::string_view text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("sites") || !json["sites"].is_object()) {
    return std::nullopt;
  }
  SiteZoom zoom;
  for (const auto& [origin, level] : json["sites"].items()) {
    if (!canonical_web_origin(origin) || !level.is_number()) continue;
    zoom.set(origin, level.get<double>());
  }
  return zoom;
}

SiteZoom load_site_zoom(const std::filesystem::path& file) {
  return load_kept_file<SiteZoom>(file, site_zoom_limit, parse_site_zoom);
}

std::expected<Kept<SiteZoom>, std::string> store_site_zoom(const std::filesystem::path& file,
                                                           std::span<const ZoomChange> changes) {
  return change_kept_file<SiteZoom>(
      file, site_zoom_limit, {"del zoom de los sitios", "No se pudo guardar el zoom de la página"},
      parse_site_zoom,
      [&](SiteZoom& now) {
        for (const auto& change : changes) now.set(change.origin, change.level);
      },
      serialise_site_zoom);
}

}  // namespace kivo::shell::store
