/*
 * Holds a yes or no for each origin and kind of request, turns that to JSON and back, and words
 * the question for the user. Loading and storing go through the kept-file helpers, which are
 * handed the size limit and the parser; storing also hands over the change to apply and the
 * serialiser. The parser admits only origins that askable_origin accepts, while remember checks
 * nothing: an answer stored for another origin would be skipped at the next reading.
 */
#include "shell/store/site_permissions.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "shell/store/site_keys.h"

namespace kivo::shell::store {

namespace {

using Json = nlohmann::json;

// The strings are the file's format, used for writing and for reading: after renaming one, answers
// stored under the old name are skipped. A kind without a row here would not be written.
constexpr std::pair<SitePermission, std::string_view> kind_names[] = {
    {SitePermission::notifications, "notifications"},
    {SitePermission::geolocation, "geolocation"},
    {SitePermission::camera, "camera"},
    {SitePermission::microphone, "microphone"},
};

std::optional<SitePermission> kind_named(std::string_view name) {
  for (const auto& [kind, n] : kind_names) {
    if (n == name) return kind;
  }
  return std::nullopt;
}

bool has(std::span<const SitePermission> kinds, SitePermission kind) {
  return std::ranges::find(kinds, kind) != kinds.end();
}

}  // namespace

// A refusal wins over a missing answer whatever the order: camera unanswered and microphone
// refused gives false, while camera allowed and microphone unanswered gives nullopt.
std::optional<bool> SitePermissions::answer(std::string_view origin,
                                            std::span<const SitePermission> kinds) const {
  const auto site = answers_.find(origin);
  // An empty request must end here, since the loop below would not run and would leave all_allowed
  // true.
  if (site == answers_.end() || kinds.empty()) return std::nullopt;
  bool all_allowed = true;
  for (const auto kind : kinds) {
    const auto found = site->second.find(kind);
    if (found == site->second.end()) {
      // The loop goes on after a missing answer because a later kind may still be refused.
      all_allowed = false;
    } else if (!found->second) {
      return false;
    }
  }
  return all_allowed ? std::optional<bool>(true) : std::nullopt;
}

void SitePermissions::remember(const std::string& origin, SitePermission kind, bool allowed) {
  answers_[origin][kind] = allowed;
}

std::vector<std::string> SitePermissions::origins(SitePermission kind, bool allowed) const {
  std::vector<std::string> found;
  for (const auto& [origin, kinds] : answers_) {
    if (const auto it = kinds.find(kind); it != kinds.end() && it->second == allowed) {
      found.push_back(origin);
    }
  }
  return found;
}

std::string serialise_site_permissions(const SitePermissions& permissions) {
  Json sites = Json::object();
  for (const auto& [kind, name] : kind_names) {
    for (const bool allowed : {true, false}) {
      for (const auto& origin : permissions.origins(kind, allowed)) {
        sites[origin][std::string(name)] = allowed ? "allow" : "block";
      }
    }
  }
  return Json{{"version", 1}, {"sites", sites}}.dump(2) + "\n";
}

std::optional<SitePermissions> parse_site_permissions(std::string_view text) {
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // ends in nullopt like text of the wrong shape.
  const Json json = Json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("sites") || !json["sites"].is_object()) {
    return std::nullopt;
  }
  SitePermissions permissions;
  for (const auto& [origin, kinds] : json["sites"].items()) {
    if (!askable_origin(origin) || !kinds.is_object()) continue;
    for (const auto& [name, value] : kinds.items()) {
      const auto kind = kind_named(name);
      if (!kind || !value.is_string()) continue;
      // Any other string leaves the kind unanswered instead of counting as a refusal.
      if (value == "allow" || value == "block")
        permissions.remember(origin, *kind, value == "allow");
    }
  }
  return permissions;
}

SitePermissions load_site_permissions(const std::filesystem::path& file) {
  return load_kept_file<SitePermissions>(file, site_permissions_limit, parse_site_permissions);
}

std::expected<Kept<SitePermissions>, std::string> store_site_permissions(
    const std::filesystem::path& file, std::span<const PermissionAnswer> answers) {
  // The error message names one site only, that of the last answer.
  const std::string site = answers.empty() ? "" : " de " + site_label(answers.back().origin);
  return change_kept_file<SitePermissions>(
      file, site_permissions_limit,
      {"de permisos de los sitios", "No se pudo guardar tu respuesta sobre los permisos" + site},
      parse_site_permissions,
      [&](SitePermissions& now) {
        // Applied in order, so a later answer for the same origin and kind replaces an earlier
        // one.
        for (const auto& a : answers) now.remember(a.origin, a.kind, a.allowed);
      },
      serialise_site_permissions);
}

bool askable_origin(std::string_view origin) { return canonical_web_origin(origin); }

std::string site_label(std::string_view origin) {
  if (const auto separator = origin.find("://"); separator != std::string_view::npos) {
    origin.remove_prefix(separator + 3);
  }
  return std::string(origin);
}

std::string permission_question(std::string_view origin, std::span<const SitePermission> kinds) {
  std::string asked;
  // The pair is tested before the single kinds, otherwise a request for both would mention the
  // camera alone.
  if (has(kinds, SitePermission::camera) && has(kinds, SitePermission::microphone)) {
    asked = "use tu cámara y tu micrófono";
  } else if (has(kinds, SitePermission::camera)) {
    asked = "use tu cámara";
  } else if (has(kinds, SitePermission::microphone)) {
    asked = "use tu micrófono";
  } else if (has(kinds, SitePermission::geolocation)) {
    asked = "conozca tu ubicación";
  } else {
    asked = "te envíe notificaciones";
  }
  return "¿Permitir que " + site_label(origin) + " " + asked + "?";
}

}  // namespace kivo::shell::store
