#include "shell/store/site_permissions.h"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "shell/store/atomic_file.h"

namespace kivo::shell::store {

namespace {

using Json = nlohmann::json;

constexpr std::pair<SitePermission, std::string_view> kind_names[] = {
    {SitePermission::notifications, "notifications"},
    {SitePermission::geolocation, "geolocation"},
    {SitePermission::camera, "camera"},
    {SitePermission::microphone, "microphone"},
    {SitePermission::downloads, "downloads"},
    {SitePermission::popups, "popups"},
    {SitePermission::other_apps, "other-apps"},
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

std::string description(int error) { return std::generic_category().message(error); }

}  // namespace

std::optional<bool> SitePermissions::answer(std::string_view origin,
                                            std::span<const SitePermission> kinds) const {
  const auto site = answers_.find(origin);
  if (site == answers_.end() || kinds.empty()) return std::nullopt;
  bool all_allowed = true;
  for (const auto kind : kinds) {
    const auto found = site->second.find(kind);
    if (found == site->second.end()) {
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

SitePermissions parse_site_permissions(std::string_view text) {
  SitePermissions permissions;
  const Json json = Json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("sites") || !json["sites"].is_object()) {
    return permissions;
  }
  for (const auto& [origin, kinds] : json["sites"].items()) {
    if (!askable_origin(origin) || !kinds.is_object()) continue;
    for (const auto& [name, value] : kinds.items()) {
      const auto kind = kind_named(name);
      if (!kind || !value.is_string()) continue;
      if (value == "allow" || value == "block")
        permissions.remember(origin, *kind, value == "allow");
    }
  }
  return permissions;
}

SitePermissions load_site_permissions(const std::filesystem::path& file) {
  const auto text = read_regular_file(file);
  return text ? parse_site_permissions(*text) : SitePermissions{};
}

std::expected<void, std::string> save_site_permissions(const std::filesystem::path& file,
                                                       const SitePermissions& permissions) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return std::unexpected("No se pudo crear la carpeta de datos: " + ec.message());
  // Which sites the user let in is nobody else's business: readable by the user alone.
  if (auto written = replace_file(file, serialise_site_permissions(permissions), 0600); !written) {
    return std::unexpected("No se pudieron guardar los permisos: " + description(written.error()));
  }
  return {};
}

bool askable_origin(std::string_view origin) {
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (origin.starts_with(scheme) && origin.size() > scheme.size() &&
        origin.find('/', scheme.size()) == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

std::string site_label(std::string_view origin) {
  if (const auto separator = origin.find("://"); separator != std::string_view::npos) {
    origin.remove_prefix(separator + 3);
  }
  return std::string(origin);
}

std::string permission_question(std::string_view origin, std::span<const SitePermission> kinds) {
  std::string asked;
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
