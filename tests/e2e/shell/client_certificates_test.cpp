// A server that lets in only clients with a certificate of its own CA (Python's ssl with
// CERT_REQUIRED, its CA made for the test): our Spanish dialog asks for one, a wrong password is
// said in it, the chosen PKCS#12 file lets the user in and is remembered for the next run (its
// path in our file, its password in the desktop's secret store), which is asked again once the
// file no longer works. Going on without a certificate shows the truth on the error page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "child_test.h"
#include "desktop_tools.h"
#include "fixture.h"
#include "private_bus.h"
#include "shown_texts.h"

namespace kivo::e2e {
namespace {

namespace fs = std::filesystem;
using shell::testing::ShownWindow;

constexpr const char* child_url = "KIVO_E2E_CERTIFICATE_URL";
constexpr const char* child_expects = "KIVO_E2E_CERTIFICATE_EXPECTS";  // "remembered", "asked"

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool inside(shell::App& app) {
  return wait_js(app, "main", "return !!document.getElementById('dentro')", 20s);
}

// The test's HTTPS server, with its files in `dir`; killed when it goes.
struct CertificateServer {
  fs::path dir;
  std::optional<Tool> process;
  std::string url;

  explicit CertificateServer(const fs::path& where)
      : dir((fs::create_directories(where), where)),
        process(Tool::start({"python3",
                             std::string(KIVO_E2E_SERVERS_DIR) + "/client_certificate_server.py",
                             dir})) {
    for (int i = 0; i < 600 && !fs::exists(dir / "port"); ++i) {
      std::this_thread::sleep_for(100ms);
    }
    if (fs::exists(dir / "port")) url = "https://127.0.0.1:" + read_text(dir / "port") + "/";
  }
  // The common names of the certificates that reached the page, one per request.
  std::string requests() const { return read_text(dir / "requests"); }
};

// The server's own certificate comes from the test's CA: trusted as the user would have.
void trust_server(const fs::path& server_pem) {
  const auto data = fs::path(std::getenv("XDG_DATA_HOME")) / "com.example.kivo-e2e";
  fs::create_directories(data);
  std::ofstream(data / "trusted-certificates.json") << nlohmann::json{
      {"certificates",
       {{{"host", "127.0.0.1"},
         {"sha256", "AA"},
         {"pem", read_text(server_pem)}}}}}.dump();
}

fs::path chosen_file() {
  return fs::path(std::getenv("XDG_DATA_HOME")) / "com.example.kivo-e2e" /
         "client-certificates.json";
}

// A later run in a process of its own: let in with the remembered certificate, or asked again.
class CertificateChild : public ::testing::Test {
  void TestBody() override {
    const std::string url = std::getenv(child_url);
    const std::string expects = std::getenv(child_expects);
    auto site = standard_site();
    const auto status =
        shell::testing::run_app({}, test_context(site.table()), [&](shell::App& app) {
          ASSERT_TRUE(app.create_window(external_window("main", url)));
          if (expects == "remembered") {
            EXPECT_TRUE(inside(app));
            EXPECT_TRUE(shell::testing::shown_windows(app).empty());
            return;
          }
          const auto shown = wait_for_saying(app, "ya no se puede usar", 20s);
          ASSERT_TRUE(shown);
          EXPECT_TRUE(screenshot("client-certificate-asked-again"));
          EXPECT_TRUE(press("Escape"));
        });
    ASSERT_TRUE(status) << status.error();
  }
};

[[maybe_unused]] const bool child_registered =
    register_child_test<CertificateChild>("CertificateChild", child_url);

TEST(ClientCertificates, ChosenInOurDialogRememberedAndAskedAgainWhenItNoLongerWorks) {
  const fs::path home = fs::path(std::getenv("XDG_CONFIG_HOME")).parent_path();
  auto bus = PrivateBus::start(home / "session", PrivateBus::Secrets::keyring);
  ASSERT_TRUE(bus) << bus.error();
  CertificateServer server(home / "tls");
  ASSERT_FALSE(server.url.empty()) << "the test's HTTPS server did not start";
  trust_server(server.dir / "server.pem");
  const auto p12 = server.dir / "client.p12";
  const std::string site = server.url.substr(8, server.url.size() - 9);  // 127.0.0.1:port

  auto shell_site = standard_site();
  std::optional<ShownWindow> asked, wrong_password;
  std::string error_title, error_text;
  std::optional<std::string> kept;
  const auto status =
      shell::testing::run_app({}, test_context(shell_site.table()), [&](shell::App& app) {
        ASSERT_TRUE(app.create_window(external_window("main", server.url)));
        asked = wait_for_saying(app, "«" + site + "» pide un certificado de cliente", 20s);
        ASSERT_TRUE(asked);
        EXPECT_TRUE(screenshot("client-certificate-asked"));
        // Without a certificate the server closes the door: the page tells why.
        EXPECT_TRUE(press("Escape"));
        EXPECT_TRUE(wait_js(app, "main",
                            "return document.title === 'El servidor pide un certificado'", 20s));
        error_title = js(app, "main", "return document.title");
        error_text = js(app, "main", "return document.body.innerText");
        EXPECT_TRUE(screenshot("client-certificate-error-page"));

        js(app, "main", "document.getElementById('reintentar').click()");
        ASSERT_TRUE(wait_for_saying(app, "pide un certificado de cliente", 20s));
        EXPECT_TRUE(type_text(p12.string()));
        EXPECT_TRUE(press("Tab"));  // the file chooser's button
        EXPECT_TRUE(press("Tab"));
        EXPECT_TRUE(type_text("mala"));
        EXPECT_TRUE(press("alt+r"));
        EXPECT_TRUE(press("Return"));
        wrong_password = wait_for_saying(app, "no es correcta", 20s);
        ASSERT_TRUE(wrong_password);
        EXPECT_TRUE(screenshot("client-certificate-wrong-password"));
        // The password's field has the keyboard again, its text selected.
        EXPECT_TRUE(type_text("clave-p12"));
        EXPECT_TRUE(press("Return"));
        EXPECT_TRUE(inside(app));
        EXPECT_TRUE(shell::testing::shown_windows(app).empty());
        shell::testing::wait_until(
            [&] {
              kept = (*bus)->lookup({"application", "com.example.kivo-e2e", "kind", "certificate",
                                     "host", "127.0.0.1"});
              return kept.has_value();
            },
            10s);
      });
  ASSERT_TRUE(status) << status.error();

  ASSERT_TRUE(asked && wrong_password);
  EXPECT_EQ(asked->title, "KIVO");
  EXPECT_TRUE(says(*wrong_password, "La contraseña de «" + p12.string() + "» no es correcta."));
  EXPECT_EQ(error_title, "\"El servidor pide un certificado\"");
  EXPECT_EQ(error_text.find("HTTPS"), std::string::npos) << error_text;
  EXPECT_NE(server.requests().find("/ Equipo de prueba"), std::string::npos) << server.requests();
  // The path in our file, the password in the secret store only.
  const auto chosen = read_text(chosen_file());
  EXPECT_NE(chosen.find(p12.string()), std::string::npos) << chosen;
  EXPECT_EQ(chosen.find("clave-p12"), std::string::npos) << chosen;
  EXPECT_EQ(kept, "clave-p12");

  const std::string url = std::string(child_url) + "=" + server.url;
  EXPECT_EQ(
      run_this_program("CertificateChild.Run", {url, std::string(child_expects) + "=remembered"}),
      0);
  // Moved away: the remembered choice no longer works, and the user is asked again.
  fs::rename(p12, server.dir / "movido.p12");
  EXPECT_EQ(run_this_program("CertificateChild.Run", {url, std::string(child_expects) + "=asked"}),
            0);
}

}  // namespace
}  // namespace kivo::e2e

namespace kivo::e2e {
namespace {

// A certificate the server turns down (PEM files of another CA): the error page says what the
// server wants, and trying again asks again instead of giving the same certificate; PEM files of
// the right CA let the user in.
TEST(ClientCertificates, OneTheServerTurnsDownIsNotGivenAgainWithoutAQuestion) {
  const fs::path home = fs::path(std::getenv("XDG_CONFIG_HOME")).parent_path();
  auto bus = PrivateBus::start(home / "session", PrivateBus::Secrets::none);
  ASSERT_TRUE(bus) << bus.error();
  CertificateServer server(home / "tls");
  ASSERT_FALSE(server.url.empty()) << "the test's HTTPS server did not start";
  trust_server(server.dir / "server.pem");

  auto shell_site = standard_site();
  std::optional<ShownWindow> asked_again;
  std::string error_title;
  const auto status =
      shell::testing::run_app({}, test_context(shell_site.table()), [&](shell::App& app) {
        ASSERT_TRUE(app.create_window(external_window("main", server.url)));
        ASSERT_TRUE(wait_for_saying(app, "pide un certificado de cliente", 20s));
        // The certificate field has the keyboard; the key's field is three stops on.
        EXPECT_TRUE(type_text((server.dir / "stranger.pem").string()));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(press("Tab"));
        EXPECT_TRUE(type_text((server.dir / "stranger.key").string()));
        EXPECT_TRUE(press("Return"));
        EXPECT_TRUE(wait_js(app, "main",
                            "return document.title === 'El servidor pide un certificado'", 20s));
        error_title = js(app, "main", "return document.title");

        js(app, "main", "document.getElementById('reintentar').click()");
        asked_again = wait_for_saying(app, "no aceptó el certificado", 20s);
        ASSERT_TRUE(asked_again);
        EXPECT_TRUE(screenshot("client-certificate-turned-down"));
        // The keyboard is in the password's field, after the certificate's field and its button.
        EXPECT_TRUE(press("shift+Tab"));
        EXPECT_TRUE(press("shift+Tab"));
        EXPECT_TRUE(press("ctrl+a"));
        EXPECT_TRUE(type_text((server.dir / "client.pem").string()));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(press("Tab"));
        EXPECT_TRUE(press("ctrl+a"));
        EXPECT_TRUE(type_text((server.dir / "client.key").string()));
        EXPECT_TRUE(press("Return"));
        EXPECT_TRUE(inside(app));
      });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(error_title, "\"El servidor pide un certificado\"");
  ASSERT_TRUE(asked_again);
  EXPECT_TRUE(says(*asked_again, (server.dir / "stranger.pem").string()));
  EXPECT_NE(server.requests().find("/ Equipo de prueba"), std::string::npos) << server.requests();
}

}  // namespace
}  // namespace kivo::e2e
