// The WebKitGTK engine's own pieces, shared by its files: the app's scheme, the downloads of its
// web context, and the certificates it trusts.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/engine/engine.h"

namespace kivo::shell::engine {

// Serves kivo://localhost/… on `context` for every view of the process; `server` must outlive
// the context.
void register_app_scheme(WebKitWebContext* context, const AssetServer& server);

// The fingerprint of the certificate that the engine of `context` trusts for `host`, as
// CertificateFacts shows it; empty when it trusts none.
std::string trusted_fingerprint(WebKitWebContext* context, const std::string& host);

// The SHA-256 fingerprint of the certificate's DER bytes, as CertificateFacts shows it.
std::string certificate_sha256(GTlsCertificate* certificate);

}  // namespace kivo::shell::engine
