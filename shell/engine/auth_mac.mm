// What a server asks before it answers: a user name and password (HTTP authentication, for the
// server or a proxy) or a client certificate, handed to the window's page events. Called from the
// delegate's one challenge handler (failures_mac.mm), which keeps the server's trust. Built with
// ARC.
#import <WebKit/WebKit.h>

#include <optional>

#include "shell/engine/answer_once.h"
#include "shell/engine/client_certificates_mac.h"
#include "shell/engine/delegate_mac.h"
#include "shell/engine/text_mac.h"

using kivo::shell::engine::answer_once;
using kivo::shell::engine::CertificateRequest;
using kivo::shell::engine::ClientCertificate;
using kivo::shell::engine::Credentials;
using kivo::shell::engine::CredentialsRequest;
using kivo::shell::engine::MacView;
using kivo::shell::engine::ns_string;
using kivo::shell::engine::PageEvents;
using kivo::shell::engine::utf8;

using ChallengeHandler = void (^)(NSURLSessionAuthChallengeDisposition, NSURLCredential*);

namespace {

bool asks_for_password(NSString* method) {
  return [method isEqualToString:NSURLAuthenticationMethodDefault] ||
         [method isEqualToString:NSURLAuthenticationMethodHTTPBasic] ||
         [method isEqualToString:NSURLAuthenticationMethodHTTPDigest] ||
         [method isEqualToString:NSURLAuthenticationMethodHTMLForm] ||
         [method isEqualToString:NSURLAuthenticationMethodNTLM] ||
         [method isEqualToString:NSURLAuthenticationMethodNegotiate];
}

// Goes on without a credential: the server's own answer shows, or the connection goes on without a
// certificate. WebKit requires every handler to be called, once.
void go_on_without(ChallengeHandler handler) {
  handler(NSURLSessionAuthChallengeUseCredential, nil);
}

}  // namespace

@implementation KivoViewDelegate (Authentication)

- (void)answerChallenge:(NSURLAuthenticationChallenge*)challenge
      completionHandler:(ChallengeHandler)completionHandler {
  MacView* view = self.view;
  PageEvents* events = view != nullptr ? view->remote_page_events() : nullptr;
  NSURLProtectionSpace* space = challenge.protectionSpace;
  NSString* method = space.authenticationMethod;
  if (events == nullptr) {
    go_on_without(completionHandler);
    return;
  }
  const int failures = static_cast<int>(challenge.previousFailureCount);
  if (asks_for_password(method)) {
    CredentialsRequest request{.host = utf8(space.host),
                               .port = static_cast<int>(space.port),
                               .realm = utf8(space.realm),
                               .proxy = space.isProxy != NO,
                               .failures = failures};
    events->credentials_requested(
        std::move(request),
        answer_once<std::optional<Credentials>>(
            [completionHandler](std::optional<Credentials> credentials) {
              if (!credentials) {
                go_on_without(completionHandler);
                return;
              }
              completionHandler(
                  NSURLSessionAuthChallengeUseCredential,
                  [NSURLCredential credentialWithUser:ns_string(credentials->user)
                                             password:ns_string(credentials->password)
                                          persistence:NSURLCredentialPersistenceForSession]);
            },
            std::nullopt));
    return;
  }
  if ([method isEqualToString:NSURLAuthenticationMethodClientCertificate]) {
    CertificateRequest request{
        .host = utf8(space.host), .port = static_cast<int>(space.port), .failures = failures};
    events->certificate_requested(
        std::move(request),
        answer_once<std::optional<ClientCertificate>>(
            [completionHandler](std::optional<ClientCertificate> chosen) {
              // Read again: the file may have changed since it was chosen.
              auto identity = chosen ? kivo::shell::engine::load_client_identity(*chosen)
                                     : std::unexpected(std::string());
              if (!identity) {
                go_on_without(completionHandler);
                return;
              }
              completionHandler(
                  NSURLSessionAuthChallengeUseCredential,
                  [NSURLCredential
                      credentialWithIdentity:(__bridge SecIdentityRef)identity->identity
                                certificates:identity->chain
                                 persistence:NSURLCredentialPersistenceForSession]);
            },
            std::nullopt));
    return;
  }
  completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nil);
}

@end
