// The desktop's own store of secrets: the Secret Service (through libsecret) on Linux, the
// Keychain on macOS. The passwords that the user asks us to remember live there, never in a file
// of ours.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kivo::shell::system {

// What a secret opens: a site's HTTP password (the server's or a proxy's, for one realm), or the
// password of the client certificate chosen for a site.
struct SecretKey {
  enum class Kind { http, proxy, certificate };
  Kind kind = Kind::http;
  std::string host;
  int port = 0;
  std::string realm;  // HTTP only
};

// How the store names a key's kind, on every platform.
inline const char* kind_name(SecretKey::Kind kind) {
  switch (kind) {
    case SecretKey::Kind::http:
      return "http";
    case SecretKey::Kind::proxy:
      return "proxy";
    case SecretKey::Kind::certificate:
      return "certificate";
  }
  return "http";
}

struct Secret {
  std::string user;  // HTTP only
  std::string password;
};

// Why a secret could not be kept: no store on this desktop, or it refused.
inline constexpr std::string_view no_secret_store =
    "No se puede recordar la contraseña: este escritorio no tiene un almacén de contraseñas "
    "disponible.";

class SecretStore {
 public:
  // `application`: our identifier, which marks every secret we keep.
  static std::unique_ptr<SecretStore> open(const std::string& application);

  // Answers come on the main thread, from its loop, never once the store has gone. A failure's
  // text is for the user.
  using Found = std::function<void(std::expected<std::optional<Secret>, std::string>)>;
  using Done = std::function<void(std::expected<void, std::string>)>;

  virtual void find(const SecretKey& key, Found found) = 0;
  // Replaces what the key had. `label`: how the desktop's password manager names it.
  virtual void save(const SecretKey& key, const Secret& secret, const std::string& label,
                    Done done) = 0;
  virtual void forget(const SecretKey& key, Done done) = 0;
  virtual ~SecretStore() = default;
};

}  // namespace kivo::shell::system
