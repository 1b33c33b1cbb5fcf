// The connection page's behaviour: first-run page or change-server page, chosen by window label.

import { checkAddress } from './address.js';

const SETTINGS_LABEL = 'settings';
const SAVE_FAILED = 'No se pudo conectar.';
const BROWSER_FAILED = 'No se pudo abrir el navegador.';

function rejectionText(reason) {
  if (typeof reason === 'string') return reason;
  const message = reason?.message;
  return typeof message === 'string' && message !== '' ? message : SAVE_FAILED;
}

// A library call that throws is treated like a rejected one.
function call(shell, cmd, args) {
  try {
    return Promise.resolve(shell.invoke(cmd, args));
  } catch (error) {
    return Promise.reject(error);
  }
}

// `shell` provides currentLabel() and invoke(cmd, args). Returns the start-up fill's promise.
export function startPage(doc, shell) {
  let label = 'onboarding';
  try {
    label = shell.currentLabel();
  } catch {
    // Shown outside the shell: the page keeps its first-run texts.
  }
  const settings = label === SETTINGS_LABEL;

  const form = doc.getElementById('form');
  const input = doc.getElementById('url');
  const submit = doc.getElementById('conectar');
  const browser = doc.getElementById('navegador');
  const error = doc.getElementById('error');
  const title = doc.getElementById('titulo');
  const subtitle = doc.getElementById('subtitulo');

  if (settings) {
    title.innerHTML = 'Cambiar <em>servidor.</em>';
    subtitle.textContent =
      'Actualiza la dirección de tu instalación. La sesión se abrirá en la nueva URL.';
    submit.innerHTML = 'Guardar servidor <span>↗</span>';
    browser.textContent = 'Abrir la URL en el navegador';
  }

  // Back, Forward, Stop and Reload mean nothing on this page: right-click opens no menu, except
  // in the address field, where the engine offers its editing items.
  doc.addEventListener('contextmenu', (event) => {
    if (event.target !== input) event.preventDefault();
  });

  const showError = (message) => {
    error.textContent = message;
    error.hidden = false;
  };
  const hideError = () => {
    error.hidden = true;
    error.textContent = '';
  };

  // Hides the error and checks the field; on failure shows the message and returns null.
  const checkedAddress = () => {
    hideError();
    const checked = checkAddress(input.value);
    if (checked.ok) return checked.url;
    showError(checked.error);
    input.focus();
    return null;
  };

  let saving = false;
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    // The disabled button already blocks the Enter key; this also covers a scripted submit.
    if (saving) return;
    const url = checkedAddress();
    if (url === null) return;
    saving = true;
    submit.disabled = true;
    const content = submit.innerHTML;
    submit.textContent = settings ? 'Guardando…' : 'Conectando…';
    // On success the native side closes the window, so the busy state is never undone.
    call(shell, 'save_server', { url }).catch((reason) => {
      showError(rejectionText(reason));
      submit.disabled = false;
      submit.innerHTML = content;
      saving = false;
    });
  });

  browser.addEventListener('click', () => {
    const url = checkedAddress();
    if (url === null) return;
    call(shell, 'open_external', { url }).catch(() => showError(BROWSER_FAILED));
  });

  return call(shell, 'get_server', {})
    .then(
      (stored) => {
        if (typeof stored === 'string' && stored !== '') input.value = stored;
      },
      () => {},
    )
    .then(() => {
      input.focus();
      input.select();
    });
}
