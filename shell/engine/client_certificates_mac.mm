// Reads a client certificate for WebKit on macOS: a PKCS#12 file and its password, through the
// system's import. A certificate and a key in PEM files make no identity without the Keychain,
// which the public API offers no way around: the user is asked for the PKCS#12 form. Built with
// ARC.
#include "shell/engine/client_certificates_mac.h"

#include "shell/engine/text_mac.h"

namespace kivo::shell::engine {

namespace {

std::string name_of(const std::filesystem::path& path) { return "«" + path.string() + "»"; }

}  // namespace

std::expected<ClientIdentity, std::string> load_client_identity(const ClientCertificate& chosen) {
  if (!chosen.key.empty()) {
    return std::unexpected(std::string(
        "En macOS el certificado y su clave deben ir juntos en un archivo PKCS#12 (.p12)."));
  }
  NSData* bytes = [NSData dataWithContentsOfFile:ns_string(chosen.certificate.string())];
  if (bytes == nil)
    return std::unexpected("No se puede abrir " + name_of(chosen.certificate) + ".");
  NSDictionary* options = @{(__bridge id)kSecImportExportPassphrase : ns_string(chosen.password)};
  CFArrayRef items = nullptr;
  const OSStatus status =
      SecPKCS12Import((__bridge CFDataRef)bytes, (__bridge CFDictionaryRef)options, &items);
  NSArray* imported = CFBridgingRelease(items);
  if (status == errSecAuthFailed) {
    return std::unexpected("La contraseña de " + name_of(chosen.certificate) + " no es correcta.");
  }
  NSDictionary* first = status == errSecSuccess && imported.count > 0 ? imported[0] : nil;
  id identity = first[(__bridge id)kSecImportItemIdentity];
  if (identity == nil) {
    return std::unexpected(name_of(chosen.certificate) +
                           " no contiene un certificado con su clave privada que se pueda usar.");
  }
  NSArray* chain = first[(__bridge id)kSecImportItemCertChain];
  // The credential takes the certificates after the identity's own.
  NSArray* rest = chain.count > 1 ? [chain subarrayWithRange:NSMakeRange(1, chain.count - 1)] : @[];
  return ClientIdentity{identity, rest};
}

std::expected<void, std::string> check_client_certificate(const ClientCertificate& certificate) {
  auto loaded = load_client_identity(certificate);
  if (!loaded) return std::unexpected(loaded.error());
  return {};
}

}  // namespace kivo::shell::engine
