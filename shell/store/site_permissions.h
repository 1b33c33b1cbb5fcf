// What the user answered when a site asked to send notifications or to use the location, the
// camera or the microphone, remembered per origin and kind so that it is asked only once.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/store/kept_file.h"

namespace kivo::shell::store {

enum class SitePermission { notifications, geolocation, camera, microphone };

class SitePermissions {
 public:
  // For a request of several kinds at once (camera and microphone): refused when any of them
  // was refused, allowed when all were allowed, else not answered yet.
  std::optional<bool> answer(std::string_view origin, std::span<const SitePermission> kinds) const;
  void remember(const std::string& origin, SitePermission kind, bool allowed);
  // The origins with that answer for that kind, in order.
  std::vector<std::string> origins(SitePermission kind, bool allowed) const;
  friend bool operator==(const SitePermissions&, const SitePermissions&) = default;

 private:
  std::map<std::string, std::map<SitePermission, bool>, std::less<>> answers_;
};

// The file's text: {"version": 1, "sites": {"<origin>": {"notifications": "allow", ...}}}.
// Parsing keeps every well-formed entry of an askable origin and skips the rest; nothing for text
// that is not such an object at all (a damaged file).
std::string serialise_site_permissions(const SitePermissions& permissions);
std::optional<SitePermissions> parse_site_permissions(std::string_view text);

inline constexpr std::string_view site_permissions_file = "site-permissions.json";
// Small by nature: a larger file is not ours, and is neither read whole nor kept.
inline constexpr std::size_t site_permissions_limit = std::size_t{1} << 20;

// A missing, damaged or unreadable file gives no answers (it is left where it is until the next
// answer sets it aside).
SitePermissions load_site_permissions(const std::filesystem::path& file);

struct PermissionAnswer {
  std::string origin;
  SitePermission kind;
  bool allowed;
};
// Adds the answers to what the file holds at this moment, under the kept files' lock, and
// writes it, creating the folder when missing. The error in Spanish, for the user.
std::expected<Kept<SitePermissions>, std::string> store_site_permissions(
    const std::filesystem::path& file, std::span<const PermissionAnswer> answers);

// Whether requests from the origin may be asked and remembered at all: canonical web origins
// only ("https://host[:port]", "http://host[:port]").
bool askable_origin(std::string_view origin);
// The site as the user reads it: the origin without its scheme ("kivo.miempresa.example",
// "127.0.0.1:8080").
std::string site_label(std::string_view origin);
// "¿Permitir que kivo.miempresa.example te envíe notificaciones?" and its kin.
std::string permission_question(std::string_view origin, std::span<const SitePermission> kinds);
inline constexpr std::string_view allow_label = "Permitir";
inline constexpr std::string_view block_label = "Bloquear";

}  // namespace kivo::shell::store
