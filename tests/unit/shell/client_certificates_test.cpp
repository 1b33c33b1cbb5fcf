/*
 * Checks the record of which certificate file goes with which site. A host and port become a site
 * key, choices are gathered in a list under those keys, and the list goes to JSON text and to a
 * file in the data folder and back. The list functions hand back a new list, so a caller has to
 * keep the result.
 */
#include "shell/store/client_certificates.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace kivo::shell::store {
namespace {

TEST(ClientCertificates, ASiteIsItsHostAndPortWithAnIpv6LiteralInBrackets) {
  struct Case {
    const char* host;
    int port;
    const char* site;
  };
  // A literal that already has its brackets must not get a second pair, or "::1" and "[::1]" would
  // become two sites.
  const Case cases[] = {
      {"kivo.miempresa.example", 443, "kivo.miempresa.example:443"},
      {"127.0.0.1", 8443, "127.0.0.1:8443"},
      {"::1", 443, "[::1]:443"},
      {"[::1]", 443, "[::1]:443"},
  };
  for (const auto& c : cases) EXPECT_EQ(certificate_site(c.host, c.port), c.site) << c.host;
}

TEST(ClientCertificates, AChoiceReplacesItsSitesAndTheFileTextKeepsOnlyUsableEntries) {
  std::vector<ChosenCertificate> chosen;
  chosen = with_chosen(std::move(chosen), {"a.example:443", "/home/ana/a.p12", {}});
  chosen = with_chosen(std::move(chosen), {"b.example:443", "/home/ana/b.pem", "/home/ana/b.key"});
  // The second choice for a.example:443 drops the first and goes to the end, so b.example comes
  // first in the expected list.
  chosen = with_chosen(std::move(chosen), {"a.example:443", "/home/ana/nuevo.p12", {}});
  const std::vector<ChosenCertificate> expected{
      {"b.example:443", "/home/ana/b.pem", "/home/ana/b.key"},
      {"a.example:443", "/home/ana/nuevo.p12", {}}};
  EXPECT_EQ(chosen, expected);
  EXPECT_EQ(chosen_for(chosen, "a.example:443")->certificate, "/home/ana/nuevo.p12");
  // The port is part of the key: a choice for 443 says nothing about 8443.
  EXPECT_EQ(chosen_for(chosen, "a.example:8443"), std::nullopt);
  EXPECT_EQ(without_site(chosen, "b.example:443"),
            (std::vector<ChosenCertificate>{{"a.example:443", "/home/ana/nuevo.p12", {}}}));
  // The file keeps its sites in the order of their names.
  EXPECT_EQ(parse_client_certificates(serialize_client_certificates(chosen)),
            (std::vector<ChosenCertificate>{chosen[1], chosen[0]}));

  // A relative path would depend on where the program started; such an entry is asked again.
  const auto parsed = parse_client_certificates(R"({"version": 1, "sites": {
    "good.example:443": {"certificate": "/c.p12", "password": "never read"},
    "relative.example:443": {"certificate": "c.p12"},
    "relative-key.example:443": {"certificate": "/c.pem", "key": "c.key"},
    "no-certificate.example:443": {"key": "/c.key"},
    "number.example:443": {"certificate": 7},
    "text.example:443": "/c.p12",
    "": {"certificate": "/c.p12"}}})");
  // Of the seven entries one survives, without its unknown "password" field; a bad entry is
  // dropped without spoiling its neighbours.
  EXPECT_EQ(parsed, (std::vector<ChosenCertificate>{{"good.example:443", "/c.p12", {}}}));
  for (const char* broken : {"", "{", "[]", R"({"sites": []})", "null"}) {
    EXPECT_TRUE(parse_client_certificates(broken).empty()) << broken;
  }
}

TEST(ClientCertificates, WrittenPrivateToTheUserAndReadBack) {
  char pattern[] = "/tmp/kivo-client-certificates-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // "datos" does not exist yet: reading must give an empty list and writing must create the
  // folder.
  const std::filesystem::path dir = std::filesystem::path(pattern) / "datos";
  EXPECT_TRUE(read_client_certificates(dir).empty());
  const std::vector<ChosenCertificate> chosen{{"a.example:443", "/home/ana/a.p12", {}}};
  ASSERT_TRUE(write_client_certificates(dir, chosen));
  EXPECT_EQ(read_client_certificates(dir), chosen);
  struct stat info {};
  ASSERT_EQ(stat((dir / client_certificates_file).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace kivo::shell::store
