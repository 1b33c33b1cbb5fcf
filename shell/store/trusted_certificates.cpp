/*
 * Keeps a list of certificates, each tied to a host, and moves it to and from JSON through the
 * kept-file helpers. Parsing and storing both add entries by way of with_trusted, which is what
 * keeps the list at one certificate per host.
 */
#include "shell/store/trusted_certificates.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "shell/store/site_keys.h"

namespace kivo::shell::store {

// The high four bits of a byte give the first digit and the low four the second, so the bytes
// 0xAB, 0x01 become "AB:01". The colon goes before each byte but the first, and an empty digest
// gives empty text.
std::string fingerprint_text(std::span<const unsigned char> digest) {
  static constexpr std::string_view hex = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char byte : digest) {
    if (!text.empty()) text += ':';
    text += hex[byte >> 4];
    text += hex[byte & 15];
  }
  return text;
}

std::optional<std::vector<TrustedCertificate>> parse_trusted_certificates(std::string_view json) {
  const auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object() || !parsed.contains("certificates") ||
      !parsed["certificates"].is_array()) {
    return std::nullopt;
  }
  std::vector<TrustedCertificate> certificates;
  for (const auto& entry : parsed["certificates"]) {
    if (!entry.is_object()) continue;
    // A field that is absent or not a string reads as empty text, which the check below turns into
    // a skipped entry.
    const auto text = [&](const char* key) -> std::string {
      const auto it = entry.find(key);
      return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    TrustedCertificate certificate{text("host"), text("sha256"), text("pem")};
    if (!canonical_host(certificate.host) || certificate.sha256.empty() ||
        certificate.pem.empty()) {
      continue;
    }
    // When the text lists a host twice, the later entry replaces the earlier one.
    certificates = with_trusted(std::move(certificates), std::move(certificate));
  }
  return certificates;
}

std::string serialize_trusted_certificates(const std::vector<TrustedCertificate>& certificates) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& c : certificates) {
    list.push_back({{"host", c.host}, {"sha256", c.sha256}, {"pem", c.pem}});
  }
  // Text that is not valid UTF-8 is written with replacement characters; the library's default
  // handler would throw from dump instead.
  return nlohmann::json{{"certificates", list}}.dump(2, ' ', false,
                                                     nlohmann::json::error_handler_t::replace);
}

std::vector<TrustedCertificate> with_trusted(std::vector<TrustedCertificate> certificates,
                                             TrustedCertificate certificate) {
  // Hosts are compared exactly, and the old entry goes before the new one is appended, so a
  // renewed host moves to the end of the list.
  std::erase_if(certificates, [&](const auto& c) { return c.host == certificate.host; });
  certificates.push_back(std::move(certificate));
  return certificates;
}

std::vector<TrustedCertificate> read_trusted_certificates(const std::filesystem::path& dir) {
  return load_kept_file<std::vector<TrustedCertificate>>(
      dir / trusted_certificates_file, trusted_certificates_limit, parse_trusted_certificates);
}

std::expected<Kept<std::vector<TrustedCertificate>>, std::string> store_trusted_certificates(
    const std::filesystem::path& dir, std::span<const TrustedCertificate> certificates) {
  // Only the host of the last certificate is named in the error message.
  const std::string host = certificates.empty() ? "" : " de «" + certificates.back().host + "»";
  return change_kept_file<std::vector<TrustedCertificate>>(
      dir / trusted_certificates_file, trusted_certificates_limit,
      {"de certificados de confianza", "No se pudo guardar la confianza en el certificado" + host},
      parse_trusted_certificates,
      [&](std::vector<TrustedCertificate>& now) {
        // The list is moved out and assigned back on each turn, which avoids copying it for every
        // certificate.
        for (const auto& c : certificates) now = with_trusted(std::move(now), c);
      },
      serialize_trusted_certificates);
}

}  // namespace kivo::shell::store
