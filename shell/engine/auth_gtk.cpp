// What a server asks before it answers: a user name and password (HTTP authentication, for the
// server or a proxy) or a client certificate, handed to the window's page events. The one
// handler of the view's authenticate signal.
#include <memory>
#include <optional>

#include "shell/engine/answer_once.h"
#include "shell/engine/client_certificates_gtk.h"
#include "shell/engine/view_gtk.h"

namespace kivo::shell::engine {

namespace {

// Holds WebKit's request until it is answered; a request that WebKit itself gave up on (the load
// was stopped) takes no answer any more.
class PendingRequest {
 public:
  explicit PendingRequest(WebKitAuthenticationRequest* request)
      : request_(GRef<WebKitAuthenticationRequest>::share(request)) {
    signals_.connect(request, "cancelled", G_CALLBACK(on_cancelled), this);
  }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  // Null goes on without: the server's own answer (HTTP) or a connection with no certificate.
  void answer(WebKitCredential* credential) {
    if (!cancelled_) webkit_authentication_request_authenticate(request_.get(), credential);
    if (credential != nullptr) webkit_credential_free(credential);
  }

 private:
  static void on_cancelled(WebKitAuthenticationRequest*, gpointer data) {
    static_cast<PendingRequest*>(data)->cancelled_ = true;
  }

  GRef<WebKitAuthenticationRequest> request_;
  bool cancelled_ = false;
  Signals signals_;
};

std::string text(const char* value) { return value != nullptr ? value : ""; }

int failures_of(WebKitAuthenticationRequest* request) {
  return webkit_authentication_request_is_retry(request) ? 1 : 0;
}

void ask_credentials(PageEvents& events, WebKitAuthenticationRequest* request) {
  auto pending = std::make_shared<PendingRequest>(request);
  CredentialsRequest asked{
      .host = text(webkit_authentication_request_get_host(request)),
      .port = static_cast<int>(webkit_authentication_request_get_port(request)),
      .realm = text(webkit_authentication_request_get_realm(request)),
      .proxy = webkit_authentication_request_is_for_proxy(request) != FALSE,
      .failures = failures_of(request)};
  events.credentials_requested(
      std::move(asked),
      answer_once<std::optional<Credentials>>(
          [pending](std::optional<Credentials> credentials) {
            pending->answer(credentials
                                ? webkit_credential_new(credentials->user.c_str(),
                                                        credentials->password.c_str(),
                                                        WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION)
                                : nullptr);
          },
          std::nullopt));
}

void ask_certificate(GtkView& view, PageEvents& events, WebKitAuthenticationRequest* request) {
  view.hosts_asking_certificates().insert(text(webkit_authentication_request_get_host(request)));
  auto pending = std::make_shared<PendingRequest>(request);
  CertificateRequest asked{
      .host = text(webkit_authentication_request_get_host(request)),
      .port = static_cast<int>(webkit_authentication_request_get_port(request)),
      .failures = failures_of(request)};
  events.certificate_requested(
      std::move(asked),
      answer_once<std::optional<ClientCertificate>>(
          [pending](std::optional<ClientCertificate> chosen) {
            // Read again: the files may have changed since they were chosen.
            auto loaded =
                chosen ? load_client_certificate(*chosen) : std::unexpected(std::string());
            // Kept by nobody but us: a server that turned it down asks again on its next
            // connection, and the window decides whether to ask the user.
            pending->answer(loaded ? webkit_credential_new_for_certificate(
                                         loaded->get(), WEBKIT_CREDENTIAL_PERSISTENCE_NONE)
                                   : nullptr);
          },
          std::nullopt));
}

gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data) {
  GtkView& view = view_of(data);
  // Our own pages never ask; nobody to ask for a view without page events.
  PageEvents* events = view.own_pages() ? nullptr : view.page_events();
  switch (webkit_authentication_request_get_scheme(request)) {
    case WEBKIT_AUTHENTICATION_SCHEME_DEFAULT:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST:
    case WEBKIT_AUTHENTICATION_SCHEME_HTML_FORM:
    case WEBKIT_AUTHENTICATION_SCHEME_NTLM:
    case WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE:
      if (events == nullptr) break;
      ask_credentials(*events, request);
      return TRUE;
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED:
      if (events == nullptr) break;
      ask_certificate(view, *events, request);
      return TRUE;
    // A smart card's PIN, and anything else: we hold no such credential.
    default:
      break;
  }
  webkit_authentication_request_authenticate(request, nullptr);
  return TRUE;
}

}  // namespace

void connect_authentication(GtkView& view) {
  view.connect(view.webkit(), "authenticate", G_CALLBACK(on_authenticate));
}

}  // namespace kivo::shell::engine
