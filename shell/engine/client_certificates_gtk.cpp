// Reads a client certificate for GLib's TLS: a PKCS#12 file with its password, a PEM certificate
// and key, or one PEM file that holds both.
#include "shell/engine/client_certificates_gtk.h"

#include <fstream>
#include <iterator>

namespace kivo::shell::engine {

namespace {

std::string name_of(const std::filesystem::path& path) { return "«" + path.string() + "»"; }

// Gives the whole file as raw bytes, zero bytes included, or a Spanish sentence for the user that
// names the file.
std::expected<std::string, std::string> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("No se puede abrir " + name_of(path) + ".");
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::unexpected("No se puede leer " + name_of(path) + ".");
  return bytes;
}

// Looks for the marker anywhere, since PEM files may carry text before their first block.
bool pem(std::string_view bytes) { return bytes.find("-----BEGIN ") != std::string_view::npos; }

// Takes ownership of `error` and frees it, so the caller can't use it afterwards. The password
// case comes first, and an empty password there means that none was typed, not that a wrong one
// was.
std::string reason(GError* error, const ClientCertificate& chosen) {
  std::string text;
  if (g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE_PASSWORD)) {
    text = chosen.password.empty()
               ? "El archivo " + name_of(chosen.certificate) + " tiene contraseña: escríbela."
               : "La contraseña de " + name_of(chosen.certificate) + " no es correcta.";
  } else if (!chosen.key.empty()) {
    text = "No se pudo leer el certificado " + name_of(chosen.certificate) + " con la clave " +
           name_of(chosen.key) +
           ": ¿son archivos PEM sin contraseña, y la clave es la del "
           "certificado?";
  } else {
    text = name_of(chosen.certificate) +
           " no contiene un certificado con su clave privada que se pueda usar.";
  }
  g_error_free(error);
  return text;
}

}  // namespace

// The form is chosen in order: a key path means two files, a PEM marker means one file with both
// parts, and anything else is tried as PKCS#12. Only the last uses the password.
std::expected<GRef<GTlsCertificate>, std::string> load_client_certificate(
    const ClientCertificate& chosen) {
  const auto bytes = read_bytes(chosen.certificate);
  if (!bytes) return std::unexpected(bytes.error());
  GError* error = nullptr;
  GTlsCertificate* certificate = nullptr;
  // GLib opens both paths itself here; the bytes read beforehand serve only to tell the user which
  // file can't be opened.
  if (!chosen.key.empty()) {
    const auto key = read_bytes(chosen.key);
    if (!key) return std::unexpected(key.error());
    certificate =
        g_tls_certificate_new_from_files(chosen.certificate.c_str(), chosen.key.c_str(), &error);
  } else if (pem(*bytes)) {
    certificate = g_tls_certificate_new_from_pem(bytes->c_str(), -1, &error);
  } else {
    // PKCS#12 is binary, so its size is passed rather than relying on a terminating zero. An empty
    // password goes as null, meaning none was given.
    certificate = g_tls_certificate_new_from_pkcs12(
        reinterpret_cast<const guint8*>(bytes->data()), bytes->size(),
        chosen.password.empty() ? nullptr : chosen.password.c_str(), &error);
  }
  if (certificate == nullptr) return std::unexpected(reason(error, chosen));
  auto loaded = GRef<GTlsCertificate>::adopt(certificate);
  // A certificate without its key cannot identify anybody. The engine hands the key to its
  // network process as PEM: one that GLib cannot give out is no use either.
  gchar* key = nullptr;
  // The property comes back as a copy of the private key, freed as soon as its presence is noted.
  g_object_get(certificate, "private-key-pem", &key, nullptr);
  const bool has_key = key != nullptr;
  g_free(key);
  if (!has_key) {
    return std::unexpected(name_of(chosen.certificate) +
                           " no contiene la clave privada del certificado.");
  }
  return loaded;
}

// Runs the same load that answers a server's request, so both accept the same files, then drops
// the certificate and keeps only the error text.
std::expected<void, std::string> check_client_certificate(const ClientCertificate& certificate) {
  auto loaded = load_client_certificate(certificate);
  if (!loaded) return std::unexpected(loaded.error());
  return {};
}

}  // namespace kivo::shell::engine
