#include "shell/rules/error_page.h"

#include <array>

#include "shell/rules/plain_text.h"
#include "shell/rules/web_origin.h"

namespace kivo::shell::rules {

namespace {

struct Wording {
  std::string_view title;      // plain, for <title>
  std::string_view heading;    // markup: the last words emphasised
  std::string_view paragraph;  // "{host}" stands for the server's name
};

Wording wording(LoadErrorKind kind) {
  switch (kind) {
    case LoadErrorKind::name_not_found:
      return {"No se encuentra el servidor", "No encontramos <em>el servidor.</em>",
              "No se pudo encontrar «{host}». Comprueba que la dirección esté bien escrita y que "
              "este equipo tenga conexión a la red."};
    case LoadErrorKind::unreachable:
      return {"No se puede conectar con el servidor", "El servidor <em>no responde.</em>",
              "«{host}» rechaza la conexión o no se puede alcanzar. Puede que el servidor esté "
              "detenido o que haya un problema en la red."};
    case LoadErrorKind::connection_lost:
      return {"Se cortó la conexión con el servidor", "La conexión <em>se cortó.</em>",
              "«{host}» cerró la conexión antes de terminar de responder. Puede que el servidor "
              "se esté reiniciando o que haya un problema en la red."};
    case LoadErrorKind::timed_out:
      return {"El servidor tarda demasiado", "El servidor <em>tarda demasiado.</em>",
              "«{host}» no ha respondido a tiempo. Puede que esté sobrecargado o que la red vaya "
              "lenta."};
    case LoadErrorKind::too_many_redirects:
      return {"El servidor redirige sin fin", "El servidor <em>redirige sin fin.</em>",
              "«{host}» envía la página a otra dirección una y otra vez. Suele ser un problema de "
              "configuración del servidor o de la sesión; si sigue así, avisa a quien administra "
              "tu instalación."};
    case LoadErrorKind::bad_response:
      return {"Respuesta no válida del servidor", "La respuesta <em>no es válida.</em>",
              "«{host}» envió una respuesta que no se puede leer. Puede que el servidor tenga un "
              "problema."};
    case LoadErrorKind::cannot_show:
      return {"No se puede mostrar la respuesta", "No se puede <em>mostrar la respuesta.</em>",
              "«{host}» envió un contenido que KIVO no sabe mostrar en esta ventana."};
    case LoadErrorKind::proxy:
      return {"No se puede conectar a través del proxy", "El proxy <em>no deja pasar.</em>",
              "No se pudo llegar a «{host}» a través del proxy de la red. Comprueba la "
              "configuración del proxy de este equipo."};
    case LoadErrorKind::certificate:
      return {"Certificado no fiable", "Certificado <em>no fiable.</em>",
              "El certificado de «{host}» no está firmado por una autoridad en la que confíe este "
              "equipo. Puede ser el certificado propio de tu empresa, o alguien podría estar "
              "suplantando al servidor. Continúa solo si sabes que este certificado es el de tu "
              "instalación."};
    case LoadErrorKind::not_https:
      return {"El servidor no usa HTTPS", "El servidor <em>no usa HTTPS.</em>",
              "«{host}» no respondió con una conexión segura. Si tu instalación funciona sin "
              "HTTPS, su dirección empieza por http://. Cámbiala en KIVO › Cambiar servidor…"};
    case LoadErrorKind::client_certificate:
      return {"El servidor pide un certificado", "El servidor <em>pide un certificado.</em>",
              "«{host}» solo deja entrar a los equipos que presentan un certificado de cliente "
              "que acepte, y este equipo no presentó ninguno válido. Reintenta y elige el "
              "certificado que te dio tu organización; si no tienes ninguno, pídelo a quien "
              "administra tu instalación."};
    case LoadErrorKind::page_crashed:
      return {"La página dejó de funcionar", "La página <em>dejó de funcionar.</em>",
              "Algo hizo que la página se cerrara de forma inesperada. Puedes volver a cargarla."};
    case LoadErrorKind::other:
      break;
  }
  return {"No se pudo cargar la página", "No se pudo <em>cargar la página.</em>",
          "Ha ocurrido un problema al abrir la dirección de «{host}»."};
}

// A certificate other than the one the user trusted for the host.
constexpr Wording changed_certificate{
    "El certificado ha cambiado", "El certificado <em>ha cambiado.</em>",
    "«{host}» presenta un certificado distinto del que elegiste como de confianza. Puede que el "
    "servidor lo haya renovado, o alguien podría estar suplantando al servidor. Continúa solo si "
    "sabes que el cambio es legítimo."};

// Longest address and host that our page shows whole.
constexpr std::size_t longest_address = 200;
constexpr std::size_t longest_host = 120;

std::string base64(std::string_view bytes) {
  static constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const auto n = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16 |
                   static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                   static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += alphabet[(n >> shift) & 63];
  }
  if (const auto rest = bytes.size() - i; rest > 0) {
    unsigned n = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) n |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string face(std::string_view family, std::string_view style, std::string_view weights,
                 std::string_view woff2) {
  if (woff2.empty()) return {};
  return "@font-face{font-family:'" + std::string(family) + "';font-style:" + std::string(style) +
         ";font-weight:" + std::string(weights) +
         ";font-display:swap;src:url(data:font/woff2;base64," + base64(woff2) +
         ") format('woff2')}\n";
}

std::string replace_host(std::string_view paragraph, std::string_view host) {
  std::string out;
  constexpr std::string_view marker = "{host}";
  const auto at = paragraph.find(marker);
  if (at == std::string_view::npos) return escape_html(paragraph);
  return escape_html(paragraph.substr(0, at)) + "<strong>" + escape_html(host) + "</strong>" +
         escape_html(paragraph.substr(at + marker.size()));
}

bool web_address(std::string_view address) {
  const auto origin = rules::origin_of(address);
  return origin && (origin->scheme == "http" || origin->scheme == "https");
}

constexpr std::string_view style = R"(
:root{--accent:#ff6b3d;--ink:#111014;--white:#fffdf9;--border:#e3d9cc}
*,*::before,*::after{box-sizing:border-box}
html{background:var(--ink)}
body{margin:0;min-height:100vh;padding:34px;overflow-x:hidden;background-color:var(--ink);
background-image:linear-gradient(rgb(255 255 255 / 5.5%) 1px,transparent 1px),
linear-gradient(90deg,rgb(255 255 255 / 5.5%) 1px,transparent 1px);background-size:96px 96px;
color:var(--white);font-family:Inter,-apple-system,BlinkMacSystemFont,sans-serif;
-webkit-font-smoothing:antialiased;display:flex;align-items:center;justify-content:center}
main{width:100%;max-width:560px}
.kicker{font-family:Sora,sans-serif;font-size:9px;font-weight:600;letter-spacing:.17em;
color:var(--accent);margin:0 0 14px;text-transform:uppercase}
h1{font-family:Archivo,sans-serif;font-size:42px;font-weight:800;line-height:.98;
letter-spacing:-.055em;margin:0 0 16px}
h1 em{font-family:'Instrument Serif',serif;font-style:italic;font-weight:400;color:var(--accent);
letter-spacing:-.02em}
p{font-size:13.5px;line-height:1.6;color:rgb(255 253 249 / 72%);margin:0 0 12px;max-width:520px}
p strong{color:var(--white);font-weight:600;overflow-wrap:anywhere}
.address{font-family:Sora,sans-serif;font-size:11px;letter-spacing:.04em;
color:rgb(255 253 249 / 55%);overflow-wrap:anywhere}
.detail{font-size:11.5px;color:rgb(255 253 249 / 45%)}
dl{background:var(--white);color:var(--ink);border-radius:16px;padding:16px 18px;margin:18px 0;
display:grid;grid-template-columns:max-content 1fr;gap:6px 14px;font-size:12px}
dt{font-weight:700;color:#4d4741}dd{margin:0;overflow-wrap:anywhere}
dd.mono{font-family:ui-monospace,monospace;font-size:11px}
.actions{display:flex;gap:10px;flex-wrap:wrap;margin-top:22px}
a.button{display:inline-block;text-decoration:none;border-radius:12px;padding:12px 18px;
font-size:13.5px;font-weight:700;border:1px solid transparent}
a.primary{background:var(--accent);color:var(--white)}
a.primary:hover{background:#f05c2e}
a.secondary{border-color:rgb(255 253 249 / 35%);color:var(--white)}
a.secondary:hover{background:rgb(255 253 249 / 8%)}
a:focus-visible{outline:none;box-shadow:0 0 0 4px rgb(255 107 61 / 35%)}
)";

}  // namespace

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string error_title(LoadErrorKind kind) { return std::string(wording(kind).title); }

std::string shown_address(std::string_view address) {
  std::string out(address);
  if (const auto colon = address.find("://"); colon != std::string_view::npos) {
    const auto start = colon + 3;
    const auto end = address.find_first_of("/?#\\", start);
    const auto authority = address.substr(start, end == std::string_view::npos ? end : end - start);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      out = std::string(address.substr(0, start)) + std::string(address.substr(start + at + 1));
    }
  }
  return elided(plain_text(out), longest_address);
}

std::string error_page_html(const ErrorPageContent& content, const PageFonts& fonts) {
  const bool changed = content.kind == LoadErrorKind::certificate && content.certificate &&
                       !content.trusted_sha256.empty();
  const Wording words = changed ? changed_certificate : wording(content.kind);
  const auto origin = rules::origin_of(content.address);
  const std::string host =
      elided(plain_text(origin ? origin->host : content.address), longest_host);

  std::string html =
      "<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>" +
      escape_html(words.title) + "</title><style>";
  html += face("Archivo", "normal", "100 900", fonts.archivo);
  html += face("Instrument Serif", "italic", "400", fonts.instrument_serif);
  html += face("Inter", "normal", "100 900", fonts.inter);
  html += face("Sora", "normal", "100 800", fonts.sora);
  html += style;
  html += "</style></head><body><main>";
  html += content.kind == LoadErrorKind::certificate ? "<p class=\"kicker\">Conexión no segura</p>"
                                                     : "<p class=\"kicker\">KIVO Desktop</p>";
  html += "<h1>" + std::string(words.heading) + "</h1>";
  html += "<p>" + replace_host(words.paragraph, host) + "</p>";
  html += "<p class=\"address\">" + escape_html(shown_address(content.address)) + "</p>";
  if (content.certificate) {
    const auto& cert = *content.certificate;
    const auto row = [](std::string_view term, std::string_view value, bool mono = false) {
      return "<dt>" + std::string(term) + (mono ? "</dt><dd class=\"mono\">" : "</dt><dd>") +
             escape_html(plain_text(value)) + "</dd>";
    };
    html += "<dl>" + row("Emitido para", cert.subject) + row("Emitido por", cert.issuer) +
            row("Válido desde", cert.valid_from) + row("Válido hasta", cert.valid_until);
    if (changed) {
      html += row("Huella de confianza", content.trusted_sha256, true) +
              row("Huella nueva", cert.sha256, true);
    } else {
      html += row("Huella SHA-256", cert.sha256, true);
    }
    html += "</dl>";
  }
  if (!content.failed_at.empty() && content.failed_at != content.address) {
    html +=
        "<p class=\"detail\">Falló en " + escape_html(shown_address(content.failed_at)) + "</p>";
  }
  if (content.retrying) {
    html += "<p class=\"detail\">KIVO volverá a intentarlo automáticamente.</p>";
  }
  if (!content.detail.empty() && content.kind == LoadErrorKind::other) {
    html += "<p class=\"detail\">Detalle técnico: " +
            escape_html(elided(plain_text(content.detail), longest_address)) + "</p>";
  }
  html += "<div class=\"actions\">";
  if (!content.retry_link.empty() && web_address(content.address)) {
    html += "<a class=\"button primary\" id=\"reintentar\" href=\"" +
            escape_html(content.retry_link) + "\">Reintentar</a>";
  }
  if (!content.continue_link.empty()) {
    html += "<a class=\"button secondary\" id=\"continuar\" href=\"" +
            escape_html(content.continue_link) + "\">Ver certificado y continuar</a>";
  }
  html += "</div></main></body></html>";
  return html;
}

}  // namespace kivo::shell::rules
