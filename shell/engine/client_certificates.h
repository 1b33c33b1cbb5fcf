// A client certificate of the user's, read from its files as the engine will present it: checked
// when the user chooses it, so that a wrong password or file is said at once, in Spanish.
#pragma once

#include <expected>
#include <string>

#include "shell/engine/page_events.h"

namespace kivo::shell::engine {

// Nothing when the files hold a certificate with its private key that the engine can use.
std::expected<void, std::string> check_client_certificate(const ClientCertificate& certificate);

}  // namespace kivo::shell::engine
