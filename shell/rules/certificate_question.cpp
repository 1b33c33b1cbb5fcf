/*
 * Words the trust question in one of two forms, chosen by whether the host already had a trusted
 * fingerprint. The host and each certificate value go through field() before they are joined to
 * the fixed Spanish text, and both forms share the block that facts_text() builds.
 */
#include "shell/rules/certificate_question.h"

#include "shell/rules/plain_text.h"

namespace kivo::shell::rules {

namespace {

// Applies to each value by itself, so a very long subject takes no room from the issuer, dates or
// fingerprint.
constexpr std::size_t longest_field = 300;

// Elided last, so that the limit counts the text as it will be shown.
std::string field(std::string_view text) { return elided(plain_text(text), longest_field); }

std::string facts_text(const CertificateFacts& facts) {
  return "Emitido para: " + field(facts.subject) + "\nEmitido por: " + field(facts.issuer) +
         "\nVálido desde: " + field(facts.valid_from) +
         "\nVálido hasta: " + field(facts.valid_until);
}

}  // namespace

CertificateQuestion certificate_question(std::string_view host, const CertificateFacts& facts,
                                         std::string_view trusted_sha256) {
  const std::string name = "«" + field(host) + "»";
  // The fingerprints are not compared here: a trusted one equal to the new one would still be
  // announced as a change.
  if (!trusted_sha256.empty()) {
    return {"El certificado ha cambiado",
            name + " presenta un certificado distinto del que elegiste como de confianza.\n\n" +
                "Huella de confianza: " + field(trusted_sha256) +
                "\nHuella nueva: " + field(facts.sha256) + "\n\n" + facts_text(facts) +
                "\n\nUn servidor cambia de certificado cuando lo renueva, pero también lo "
                "verías si alguien se hiciera pasar por él. Continúa solo si quien administra tu "
                "instalación te ha confirmado el cambio: KIVO confiará en el certificado nuevo "
                "en lugar del anterior."};
  }
  return {"Certificado no fiable",
          name + " presenta un certificado en el que este equipo no confía.\n\n" +
              facts_text(facts) + "\nHuella SHA-256: " + field(facts.sha256) +
              "\n\nSi continúas, KIVO confiará en este certificado para " + name +
              " también en los próximos inicios. Hazlo solo si sabes que es el de tu "
              "instalación: si no lo es, alguien podría leer o cambiar lo que envías. Si el "
              "servidor cambia de certificado, KIVO volverá a preguntarte."};
}

}  // namespace kivo::shell::rules
