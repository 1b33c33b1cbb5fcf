#include "shell/store/client_certificates.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "shell/store/atomic_file.h"

namespace kivo::shell::store {

std::string certificate_site(std::string_view host, int port) {
  // An IPv6 literal keeps its brackets, so that the port stays apart.
  const bool ipv6 = host.find(':') != std::string_view::npos && !host.starts_with('[');
  return (ipv6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + std::to_string(port);
}

std::vector<ChosenCertificate> parse_client_certificates(std::string_view json) {
  const auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  std::vector<ChosenCertificate> chosen;
  if (!parsed.is_object() || !parsed.contains("sites") || !parsed["sites"].is_object()) {
    return chosen;
  }
  for (const auto& [site, entry] : parsed["sites"].items()) {
    if (!entry.is_object()) continue;
    const auto text = [&](const char* key) -> std::string {
      const auto it = entry.find(key);
      return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    ChosenCertificate choice{site, text("certificate"), text("key")};
    // Only absolute paths: a relative one would depend on where the program was started.
    if (site.empty() || !choice.certificate.is_absolute() ||
        (!choice.key.empty() && !choice.key.is_absolute())) {
      continue;
    }
    chosen = with_chosen(std::move(chosen), std::move(choice));
  }
  return chosen;
}

std::string serialize_client_certificates(const std::vector<ChosenCertificate>& chosen) {
  nlohmann::json sites = nlohmann::json::object();
  for (const auto& c : chosen) {
    nlohmann::json entry{{"certificate", c.certificate.string()}};
    if (!c.key.empty()) entry["key"] = c.key.string();
    sites[c.site] = std::move(entry);
  }
  return nlohmann::json{{"version", 1}, {"sites", sites}}.dump(
      2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<ChosenCertificate> chosen_for(const std::vector<ChosenCertificate>& chosen,
                                            std::string_view site) {
  const auto it = std::ranges::find(chosen, site, &ChosenCertificate::site);
  if (it == chosen.end()) return std::nullopt;
  return *it;
}

std::vector<ChosenCertificate> with_chosen(std::vector<ChosenCertificate> chosen,
                                           ChosenCertificate choice) {
  chosen = without_site(std::move(chosen), choice.site);
  chosen.push_back(std::move(choice));
  return chosen;
}

std::vector<ChosenCertificate> without_site(std::vector<ChosenCertificate> chosen,
                                            std::string_view site) {
  std::erase_if(chosen, [&](const auto& c) { return c.site == site; });
  return chosen;
}

std::vector<ChosenCertificate> read_client_certificates(const std::filesystem::path& dir) {
  const auto text = read_regular_file(dir / client_certificates_file);
  return text ? parse_client_certificates(*text) : std::vector<ChosenCertificate>{};
}

std::expected<void, int> write_client_certificates(const std::filesystem::path& dir,
                                                   const std::vector<ChosenCertificate>& chosen) {
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return replace_file(dir / client_certificates_file, serialize_client_certificates(chosen), 0600);
}

}  // namespace kivo::shell::store
