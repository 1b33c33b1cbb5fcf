// The exact forms in which the shell's files name a site, the forms the engine itself gives:
// anything else found in a file is ignored, so that a key such as "https://banco.example\0.otro"
// or "https://banco.example?x" never stands for the real site.
#pragma once

#include <string_view>

namespace kivo::shell::store {

// A host as a URL's canonical form has it: a lower-case ASCII domain, an IPv4 address in four
// decimal parts, or an IPv6 address in brackets in its shortest form ("[::1]").
bool canonical_host(std::string_view host);

// "https://host" or "http://host:port": a web origin with a canonical host and a port only when
// it is not the scheme's default, in decimal without leading zeros.
bool canonical_web_origin(std::string_view origin);

}  // namespace kivo::shell::store
