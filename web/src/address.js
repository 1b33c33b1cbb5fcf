// The page's own check of a typed server address. It gives the same messages and the same normal
// form as the native rules, so the native side stores what the page sends unchanged.

export const EXAMPLE_ADDRESS = 'https://kivo.miempresa.example';
export const EMPTY_MESSAGE = 'Escribe la URL de tu KIVO.';
export const INVALID_MESSAGE = `La URL no es válida. Ejemplo: ${EXAMPLE_ADDRESS}`;

// Returns {ok: true, url} with the normalised address, or {ok: false, error} with the message.
export function checkAddress(value) {
  // Every Unicode White_Space character, as the native rules trim (String.trim misses U+0085).
  const text = String(value ?? '').replace(/^\p{White_Space}+|\p{White_Space}+$/gu, '');
  if (text === '') return { ok: false, error: EMPTY_MESSAGE };

  const withScheme = /^https?:\/\//i.test(text) ? text : `https://${text}`;
  let url;
  try {
    url = new URL(withScheme);
  } catch {
    return { ok: false, error: INVALID_MESSAGE };
  }
  // The origin drops user name, password and a default port; query and fragment are not kept.
  return { ok: true, url: url.origin + url.pathname.replace(/\/+$/, '') };
}
