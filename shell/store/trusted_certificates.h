// Certificates that the user chose to trust for a host after seeing them, kept in the app's data
// directory so that they apply at every start. A server that presents another certificate is
// asked about again: only the exact certificate is trusted, for its host only.
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::shell::store {

struct TrustedCertificate {
  std::string host;
  std::string sha256;  // of the DER bytes, as CertificateFacts shows it
  std::string pem;
  friend bool operator==(const TrustedCertificate&, const TrustedCertificate&) = default;
};

// "AB:01:…": the way a fingerprint is shown and kept.
std::string fingerprint_text(std::span<const unsigned char> digest);

inline constexpr std::string_view trusted_certificates_file = "trusted-certificates.json";

// Entries that are not well formed are skipped; a damaged file trusts nothing.
std::vector<TrustedCertificate> parse_trusted_certificates(std::string_view json);
std::string serialize_trusted_certificates(const std::vector<TrustedCertificate>& certificates);

// The list with `certificate` in place of whatever the host had.
std::vector<TrustedCertificate> with_trusted(std::vector<TrustedCertificate> certificates,
                                             TrustedCertificate certificate);

std::vector<TrustedCertificate> read_trusted_certificates(const std::filesystem::path& dir);
// Replaces the file atomically; private to the user (0600). The error number on failure.
std::expected<void, int> write_trusted_certificates(
    const std::filesystem::path& dir, const std::vector<TrustedCertificate>& certificates);

}  // namespace kivo::shell::store
