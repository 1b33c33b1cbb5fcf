// The macOS side of client certificates: the user's PKCS#12 file as an identity for WebKit.
#pragma once

#import <Foundation/Foundation.h>
#import <Security/Security.h>

#include <expected>
#include <string>

#include "shell/engine/client_certificates.h"

namespace kivo::shell::engine {

// The identity and the rest of its chain, as NSURLCredential takes them.
struct ClientIdentity {
  id identity;  // SecIdentityRef
  NSArray* chain;
};

std::expected<ClientIdentity, std::string> load_client_identity(
    const ClientCertificate& certificate);

}  // namespace kivo::shell::engine
