// The page side of the bridge to the native shell.
//
// The shell injects `__KIVO_SHELL__` ({label}) at document start in the windows that may call
// commands. A call is posted as JSON {id, cmd, args} to the `kivo` script message handler; the
// shell answers by running `__KIVO_SETTLE__(id, ok, value)` in the page.

const pending = new Map();
let lastId = 0;

function settle(id, ok, value) {
  const call = pending.get(id);
  if (call === undefined) return;
  pending.delete(id);
  if (ok) call.resolve(value);
  else call.reject(value);
}

// Non-enumerable and fixed, so page code that walks or reassigns globals cannot break replies.
if (!Object.prototype.hasOwnProperty.call(globalThis, '__KIVO_SETTLE__')) {
  Object.defineProperty(globalThis, '__KIVO_SETTLE__', {
    value: settle,
    enumerable: false,
    writable: false,
    configurable: false,
  });
}

function shellData() {
  const data = globalThis.__KIVO_SHELL__;
  return data !== null && typeof data === 'object' && typeof data.label === 'string' ? data : null;
}

// The label of the window that shows this page. Throws outside the shell.
export function currentLabel() {
  const data = shellData();
  if (data === null) throw new Error('La página no se muestra dentro de KIVO Desktop.');
  return data.label;
}

// Calls a page command. Resolves with the reply; rejects with the rejection value as the shell
// sent it (a plain string for the program's own commands).
export function invoke(cmd, args = {}) {
  const handler = globalThis.webkit?.messageHandlers?.kivo;
  if (shellData() === null || typeof handler?.postMessage !== 'function') {
    return Promise.reject(new Error('La página no se muestra dentro de KIVO Desktop.'));
  }
  lastId += 1;
  const id = lastId;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    try {
      handler.postMessage(JSON.stringify({ id, cmd, args }));
    } catch (error) {
      pending.delete(id);
      reject(error);
    }
  });
}
