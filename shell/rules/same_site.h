// Whether two addresses belong to the same site: the same scheme and the same registrable domain
// ("app.miempresa.example" and "login.miempresa.example" are one site; "miempresa.example" and
// "otra.example" are two). The public-suffix list decides where a registrable domain begins.
#pragma once

#include <string>
#include <string_view>

namespace kivo::shell::rules {

// The part of a host that names its site: the registrable domain, or the whole host for an IP
// address, "localhost", a public suffix itself or a single label. Expects a lower-case host.
std::string site_of_host(std::string_view host);

// False when either address has no host (about:, data:, blob:, ...).
bool same_site(std::string_view a, std::string_view b);

}  // namespace kivo::shell::rules
