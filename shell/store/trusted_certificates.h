// Certificates that the user chose to trust for a host after seeing them, kept in the app's data
// directory so that they apply at every start. A server that presents another certificate is
// asked about again: only the exact certificate is trusted, for its host only.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/store/kept_file.h"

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

// Entries that are not well formed, or whose host is not a canonical host, are skipped; nothing
// for text that is not such a file at all (a damaged file).
std::optional<std::vector<TrustedCertificate>> parse_trusted_certificates(std::string_view json);
std::string serialize_trusted_certificates(const std::vector<TrustedCertificate>& certificates);

// The list with `certificate` in place of whatever the host had.
std::vector<TrustedCertificate> with_trusted(std::vector<TrustedCertificate> certificates,
                                             TrustedCertificate certificate);

// Small by nature: a larger file is not ours, and is neither read whole nor kept.
inline constexpr std::size_t trusted_certificates_limit = std::size_t{1} << 20;

// A missing, damaged or unreadable file trusts nothing (it is left where it is until the next
// trust sets it aside).
std::vector<TrustedCertificate> read_trusted_certificates(const std::filesystem::path& dir);

// Adds the certificates to what the file holds at this moment, under the kept files' lock, and
// writes it, private to the user (0600). The error in Spanish, for the user.
std::expected<Kept<std::vector<TrustedCertificate>>, std::string> store_trusted_certificates(
    const std::filesystem::path& dir, std::span<const TrustedCertificate> certificates);

}  // namespace kivo::shell::store
