#include "shell/rules/same_site.h"

#include <gtest/gtest.h>

namespace kivo::shell::rules {
namespace {

TEST(SameSite, SchemeAndRegistrableDomain) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"https://app.miempresa.example/x", "https://login.miempresa.example/y", true},
      {"https://miempresa.example/", "https://www.miempresa.example:8443/", true},
      {"https://app.miempresa.example/", "http://app.miempresa.example/", false},
      {"https://miempresa.example/", "https://otra.example/", false},
      // The public-suffix list, not the last two labels.
      {"https://a.example.co.uk/", "https://b.example.co.uk/", true},
      {"https://example.co.uk/", "https://other.co.uk/", false},
      {"https://alice.github.io/", "https://bob.github.io/", false},
      {"https://github.io/", "https://github.io/x", true},
      {"HTTPS://App.MiEmpresa.Example/", "https://login.miempresa.example/", true},
      // Ports and paths do not make another site.
      {"http://host.example:8080/a", "http://host.example:9090/b", true},
      // IP addresses and localhost only match themselves.
      {"http://127.0.0.1:8080/", "http://127.0.0.1:9090/", true},
      {"http://127.0.0.1/", "http://127.0.0.2/", false},
      {"http://10.0.0.1/", "http://20.0.0.1/", false},
      {"http://192.168.1.1/", "http://10.168.1.1/", false},
      {"http://[::1]:8080/", "http://[::1]/", true},
      {"http://[::1]/", "http://[::2]/", false},
      {"http://localhost:1/", "http://localhost:2/", true},
      {"http://localhost/", "http://127.0.0.1/", false},
      {"http://a.localhost/", "http://b.localhost/", false},
      {"http://intranet/", "http://intranet/page", true},
      {"http://intranet/", "http://otro/", false},
      // No host, no site.
      {"about:blank", "about:blank", false},
      {"data:text/html,a", "https://miempresa.example/", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_site(c.a, c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(same_site(c.b, c.a), c.same) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace kivo::shell::rules
