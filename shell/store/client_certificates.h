// The client certificate that the user chose for a site, remembered by the paths of its files so
// that the site is not asked about at every start. Never a password: a PKCS#12 file's password
// stays in the desktop's secret store.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::shell::store {

struct ChosenCertificate {
  std::string site;  // "host:port"
  std::filesystem::path certificate;
  std::filesystem::path key;  // empty when the certificate's file holds it (PKCS#12, one PEM)
  friend bool operator==(const ChosenCertificate&, const ChosenCertificate&) = default;
};

inline constexpr std::string_view client_certificates_file = "client-certificates.json";

std::string certificate_site(std::string_view host, int port);

// Entries that are not well formed are skipped: a site without a usable entry is asked again.
std::vector<ChosenCertificate> parse_client_certificates(std::string_view json);
std::string serialize_client_certificates(const std::vector<ChosenCertificate>& chosen);

std::optional<ChosenCertificate> chosen_for(const std::vector<ChosenCertificate>& chosen,
                                            std::string_view site);
// The list with `choice` in place of whatever its site had.
std::vector<ChosenCertificate> with_chosen(std::vector<ChosenCertificate> chosen,
                                           ChosenCertificate choice);
std::vector<ChosenCertificate> without_site(std::vector<ChosenCertificate> chosen,
                                            std::string_view site);

std::vector<ChosenCertificate> read_client_certificates(const std::filesystem::path& dir);
// Replaces the file atomically, private to the user (0600). The error number on failure.
std::expected<void, int> write_client_certificates(const std::filesystem::path& dir,
                                                   const std::vector<ChosenCertificate>& chosen);

}  // namespace kivo::shell::store
