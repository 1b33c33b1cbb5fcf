// What the user gets to see of a certificate that the engine did not trust.
#include <span>

#include "shell/bridge/page_origin.h"
#include "shell/engine/engine_gtk.h"
#include "shell/engine/view_gtk.h"
#include "shell/rules/plain_text.h"
#include "shell/store/trusted_certificates.h"

namespace kivo::shell::engine {

namespace {

// A certificate's names are the server's words: valid UTF-8, and nothing that could reorder what
// the user reads.
std::string taken(gchar* text) {
  std::string out;
  if (text != nullptr) {
    gchar* valid = g_utf8_make_valid(text, -1);
    out = rules::plain_text(valid);
    g_free(valid);
  }
  g_free(text);
  return out;
}

std::string date_text(GDateTime* date) {
  if (date == nullptr) return {};
  GDateTime* utc = g_date_time_to_utc(date);
  g_date_time_unref(date);
  std::string text = taken(g_date_time_format(utc, "%d/%m/%Y %H:%M UTC"));
  g_date_time_unref(utc);
  return text;
}

}  // namespace

std::string certificate_sha256(GTlsCertificate* certificate) {
  GByteArray* der = nullptr;
  g_object_get(certificate, "certificate", &der, nullptr);
  if (der == nullptr) return {};
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, der->data, der->len);
  std::array<guint8, 32> digest{};
  gsize length = digest.size();
  g_checksum_get_digest(checksum, digest.data(), &length);
  g_checksum_free(checksum);
  g_byte_array_unref(der);
  return store::fingerprint_text(std::span(digest.data(), length));
}

Certificate certificate_of(GTlsCertificate* certificate, const char* failing_uri,
                           WebKitWebContext* context) {
  Certificate out;
  if (const auto origin = rules::origin_of(failing_uri != nullptr ? failing_uri : "")) {
    out.host = origin->host;
  }
  if (!out.host.empty() && context != nullptr) {
    out.trusted_sha256 = trusted_fingerprint(context, out.host);
  }
  if (certificate == nullptr) return out;
  gchar* pem = nullptr;
  g_object_get(certificate, "certificate-pem", &pem, nullptr);
  out.pem = pem != nullptr ? pem : "";
  g_free(pem);
  out.facts = {.subject = taken(g_tls_certificate_get_subject_name(certificate)),
               .issuer = taken(g_tls_certificate_get_issuer_name(certificate)),
               .valid_from = date_text(g_tls_certificate_get_not_valid_before(certificate)),
               .valid_until = date_text(g_tls_certificate_get_not_valid_after(certificate)),
               .sha256 = certificate_sha256(certificate)};
  // The same certificate as the trusted one is no change (the engine refused it for another
  // reason, such as its dates).
  if (out.trusted_sha256 == out.facts.sha256) out.trusted_sha256.clear();
  return out;
}

}  // namespace kivo::shell::engine
