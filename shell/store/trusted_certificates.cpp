#include "shell/store/trusted_certificates.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "shell/store/atomic_file.h"

namespace kivo::shell::store {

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

std::vector<TrustedCertificate> parse_trusted_certificates(std::string_view json) {
  const auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  std::vector<TrustedCertificate> certificates;
  if (!parsed.is_object() || !parsed.contains("certificates") ||
      !parsed["certificates"].is_array()) {
    return certificates;
  }
  for (const auto& entry : parsed["certificates"]) {
    if (!entry.is_object()) continue;
    const auto text = [&](const char* key) -> std::string {
      const auto it = entry.find(key);
      return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    TrustedCertificate certificate{text("host"), text("sha256"), text("pem")};
    if (certificate.host.empty() || certificate.sha256.empty() || certificate.pem.empty()) {
      continue;
    }
    certificates = with_trusted(std::move(certificates), std::move(certificate));
  }
  return certificates;
}

std::string serialize_trusted_certificates(const std::vector<TrustedCertificate>& certificates) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& c : certificates) {
    list.push_back({{"host", c.host}, {"sha256", c.sha256}, {"pem", c.pem}});
  }
  return nlohmann::json{{"certificates", list}}.dump(2, ' ', false,
                                                     nlohmann::json::error_handler_t::replace);
}

std::vector<TrustedCertificate> with_trusted(std::vector<TrustedCertificate> certificates,
                                             TrustedCertificate certificate) {
  std::erase_if(certificates, [&](const auto& c) { return c.host == certificate.host; });
  certificates.push_back(std::move(certificate));
  return certificates;
}

std::vector<TrustedCertificate> read_trusted_certificates(const std::filesystem::path& dir) {
  const auto text = read_regular_file(dir / trusted_certificates_file);
  return text ? parse_trusted_certificates(*text) : std::vector<TrustedCertificate>{};
}

std::expected<void, int> write_trusted_certificates(
    const std::filesystem::path& dir, const std::vector<TrustedCertificate>& certificates) {
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return replace_file(dir / trusted_certificates_file, serialize_trusted_certificates(certificates),
                      0600);
}

}  // namespace kivo::shell::store
