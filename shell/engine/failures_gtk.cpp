// Failed loads, the main resource's response, untrusted certificates and the page's process, as
// the window hears of them.
#include <cerrno>

#include "shell/engine/view_gtk.h"
#include "shell/rules/web_origin.h"

namespace kivo::shell::engine {

// The error table names GLib's, libsoup's and WebKit's codes by number; they must stay theirs.
static_assert(G_IO_ERROR_CANCELLED == 19 && G_IO_ERROR_TIMED_OUT == 24 &&
              G_IO_ERROR_HOST_NOT_FOUND == 28 && G_IO_ERROR_PARTIAL_INPUT == 34 &&
              G_IO_ERROR_INVALID_DATA == 35 && G_IO_ERROR_HOST_UNREACHABLE == 37 &&
              G_IO_ERROR_NETWORK_UNREACHABLE == 38 && G_IO_ERROR_CONNECTION_REFUSED == 39 &&
              G_IO_ERROR_PROXY_FAILED == 40 && G_IO_ERROR_PROXY_AUTH_FAILED == 41 &&
              G_IO_ERROR_PROXY_NEED_AUTH == 42 && G_IO_ERROR_PROXY_NOT_ALLOWED == 43 &&
              G_IO_ERROR_CONNECTION_CLOSED == 44 && G_IO_ERROR_NOT_CONNECTED == 45);
static_assert(G_TLS_ERROR_MISC == 1 && G_TLS_ERROR_BAD_CERTIFICATE == 2 &&
              G_TLS_ERROR_NOT_TLS == 3 && G_TLS_ERROR_CERTIFICATE_REQUIRED == 5 &&
              G_TLS_ERROR_EOF == 6);
static_assert(G_RESOLVER_ERROR_NOT_FOUND == 0 && G_RESOLVER_ERROR_TEMPORARY_FAILURE == 1);
static_assert(SOUP_SESSION_ERROR_PARSING == 0 && SOUP_SESSION_ERROR_ENCODING == 1 &&
              SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS == 2 &&
              SOUP_SESSION_ERROR_TOO_MANY_RESTARTS == 3 &&
              SOUP_SESSION_ERROR_REDIRECT_NO_LOCATION == 4 &&
              SOUP_SESSION_ERROR_REDIRECT_BAD_URI == 5);
static_assert(WEBKIT_NETWORK_ERROR_CANCELLED == 302 &&
              WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE == 100 &&
              WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI == 101 &&
              WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE == 102 &&
              WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD == 204 &&
              WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER == 400);

namespace {

// The system's own words for a peer that reset or broke the connection, in its language: the
// rules know the usual ones, this catches the rest.
bool says_reset(const std::string& message) {
  for (const int number : {ECONNRESET, EPIPE}) {
    if (message.find(g_strerror(number)) != std::string::npos) return true;
  }
  return false;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                        gpointer data) {
  GtkView& view = view_of(data);
  // A failure of our own error page is not reported again.
  if (view.showing_error_page() || error == nullptr) return TRUE;
  view.load_failed_now();
  LoadFailure failure;
  failure.url = uri != nullptr ? uri : "";
  failure.started_url = view.started_url();
  failure.error.domain = g_quark_to_string(error->domain);
  failure.error.code = error->code;
  if (error->message != nullptr) failure.error.message = error->message;
  failure.error.connection_reset = says_reset(failure.error.message);
  // A server that asked for a client certificate and then ended the handshake refused ours, or
  // our going without. GLib tells only that the handshake failed, or, when the server's alert
  // lost the race with its closing, that the connection went.
  const auto origin = rules::origin_of(failure.url);
  const bool handshake_ended = g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_MISC) ||
                               g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_NOT_TLS) ||
                               g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED);
  if (handshake_ended && origin && view.hosts_asking_certificates().contains(origin->host)) {
    failure.error.domain = g_quark_to_string(G_TLS_ERROR);
    failure.error.code = G_TLS_ERROR_CERTIFICATE_REQUIRED;
  }
  view.events().load_failed(failure);
  return TRUE;  // the window shows its own page, never the engine's
}

gboolean on_tls_errors(WebKitWebView* webkit, const char* uri, GTlsCertificate* certificate,
                       GTlsCertificateFlags, gpointer data) {
  GtkView& view = view_of(data);
  LoadFailure failure;
  failure.url = uri != nullptr ? uri : "";
  failure.started_url = view.started_url();
  failure.error.domain = g_quark_to_string(G_TLS_ERROR);
  failure.error.code = G_TLS_ERROR_BAD_CERTIFICATE;
  failure.error.message = "Unacceptable TLS certificate";
  failure.certificate = certificate_of(certificate, uri, webkit_web_view_get_context(webkit));
  view.load_failed_now();
  view.events().load_failed(failure);
  return TRUE;
}

void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                           gpointer data) {
  // Ended by us on purpose, with a new load right behind.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  view_of(data).events().page_process_ended();
}

void on_responsiveness(GObject*, GParamSpec*, gpointer data) {
  GtkView& view = view_of(data);
  view.events().responsiveness_changed(view.responsive());
}

}  // namespace

void connect_failures(GtkView& view) {
  view.connect(view.webkit(), "load-failed", G_CALLBACK(on_load_failed));
  view.connect(view.webkit(), "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors));
  view.connect(view.webkit(), "web-process-terminated", G_CALLBACK(on_process_terminated));
  view.connect(view.webkit(), "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness));
}

}  // namespace kivo::shell::engine
