/*
 * Answers requests for the app's own URI scheme from an AssetServer. A request passes three gates
 * in turn: the view that asks, the host and port of the address, and the server's own lookup. The
 * first gate that refuses ends it with a network error. What passes all three is sent as one
 * complete response with status 200 and the content type the server gave.
 */
#include "shell/engine/engine_gtk.h"
#include "shell/engine/view_gtk.h"
#include "shell/rules/web_origin.h"

namespace kivo::shell::engine {

namespace {

void fail(WebKitURISchemeRequest* request, const std::string& why) {
  GError* error =
      g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, why.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& server = *static_cast<const AssetServer*>(data);
  // Only our own pages' views are served: a remote page cannot show or embed our pages.
  const GtkView* view = GtkView::of(webkit_uri_scheme_request_get_web_view(request));
  if (view == nullptr || !view->own_pages()) {
    fail(request, "not ours");
    return;
  }
  const auto origin = rules::origin_of(webkit_uri_scheme_request_get_uri(request));
  if (!origin || origin->host != rules::app_host || !origin->port.empty()) {
    fail(request, "unknown host");
    return;
  }
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  // Unescaping turns "/a%20b" into "/a b" and gives null for a malformed escape or for %00; the
  // server is then asked for the empty path.
  char* path = g_uri_unescape_string(raw_path != nullptr ? raw_path : "", nullptr);
  auto served = server(path != nullptr ? path : "");
  g_free(path);
  if (!served) {
    fail(request, served.error());
    return;
  }
  // The bytes borrow the string's buffer without copying it, so the string lives on the heap and
  // is deleted with their last reference, which the stream may hold after this function returns.
  auto* body = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // A full response, so that the page sees its Content-Type header as it would from a server.
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

// Only the address of `server` is handed over, with no destroy callback: it must outlive every
// request the context can still make.
void register_app_scheme(WebKitWebContext* context, const AssetServer& server) {
  const std::string scheme(rules::app_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_request,
                                         const_cast<AssetServer*>(&server), nullptr);
}

}  // namespace kivo::shell::engine
