#include "shell/store/site_zoom.h"

#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "shell/store/kept_file.h"
#include "shell/store/site_keys.h"

namespace kivo::shell::store {

namespace {

// Levels come back from the engine as floats: nearer than this is the same level.
constexpr double tolerance = 0.005;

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
  const auto kept = read_kept_file(file, site_zoom_limit);
  if (kept.state != KeptText::State::read) return {};
  return parse_site_zoom(kept.text).value_or(SiteZoom{});
}

std::expected<StoredZoom, std::string> store_site_zoom(const std::filesystem::path& file,
                                                       std::span<const ZoomChange> changes) {
  StoredZoom stored;
  const auto updated = update_kept_file(
      file, site_zoom_limit, [&](const std::string* current) -> std::optional<std::string> {
        stored.now = {};
        if (current != nullptr) {
          auto parsed = parse_site_zoom(*current);
          if (!parsed) return std::nullopt;
          stored.now = std::move(*parsed);
        }
        for (const auto& change : changes) stored.now.set(change.origin, change.level);
        return serialise_site_zoom(stored.now);
      });
  if (!updated) {
    return std::unexpected("No se pudo guardar el zoom de la página: " +
                           std::generic_category().message(updated.error()) +
                           ". Valdrá solo hasta que cierres la aplicación.");
  }
  if (updated->set_aside) {
    stored.notice = set_aside_notice("del zoom de los sitios", *updated->set_aside);
  }
  return stored;
}

}  // namespace kivo::shell::store
