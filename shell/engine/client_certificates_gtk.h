// The GTK side of client certificates: the user's files as a GTlsCertificate with its key.
#pragma once

#include <gio/gio.h>

#include <expected>
#include <string>

#include "shell/engine/client_certificates.h"
#include "shell/engine/gobject_gtk.h"

namespace kivo::shell::engine {

std::expected<GRef<GTlsCertificate>, std::string> load_client_certificate(
    const ClientCertificate& certificate);

}  // namespace kivo::shell::engine
