// The page library: the window label and page calls over the shell's message handler.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { currentLabel, invoke } from '../../web/src/shell.js';

const limit = { timeout: 5000 };

// Stands in for the native side: records posted messages, answers through __KIVO_SETTLE__.
function enterShell(label, postMessage) {
  const posted = [];
  globalThis.__KIVO_SHELL__ = Object.freeze({ label });
  globalThis.webkit = {
    messageHandlers: {
      kivo: { postMessage: postMessage ?? ((text) => posted.push(JSON.parse(text))) },
    },
  };
  return posted;
}

function leaveShell() {
  delete globalThis.__KIVO_SHELL__;
  delete globalThis.webkit;
}

test('outside the shell the label read throws and calls reject', limit, async () => {
  leaveShell();
  assert.throws(() => currentLabel());
  await assert.rejects(invoke('get_server'));

  // A message handler alone (as a remote page could see it) is not the shell.
  globalThis.webkit = { messageHandlers: { kivo: { postMessage() {} } } };
  await assert.rejects(invoke('get_server'));
  leaveShell();
});

test('the label is the one the shell injected', limit, () => {
  enterShell('settings');
  assert.equal(currentLabel(), 'settings');
  leaveShell();
});

test('calls settle by id with the reply or the raw rejection value', limit, async () => {
  const posted = enterShell('onboarding');
  const first = invoke('get_server');
  const second = invoke('save_server', { url: 'https://servidor.example' });
  assert.equal(posted.length, 2);
  assert.deepEqual(posted[0].cmd, 'get_server');
  assert.deepEqual(posted[0].args, {});
  assert.deepEqual(posted[1].args, { url: 'https://servidor.example' });
  assert.ok(posted.every(({ id }) => typeof id === 'number'));
  assert.notEqual(posted[0].id, posted[1].id);

  // Answered out of order; an unknown id and a second answer change nothing.
  globalThis.__KIVO_SETTLE__(posted[1].id, false, 'No se pudo guardar la configuración: x');
  globalThis.__KIVO_SETTLE__(posted[1].id, true, 'too late');
  globalThis.__KIVO_SETTLE__(9999, true, 'nobody');
  globalThis.__KIVO_SETTLE__(posted[0].id, true, null);
  await assert.rejects(second, (value) => value === 'No se pudo guardar la configuración: x');
  assert.equal(await first, null);
  leaveShell();
});

test('a handler that throws rejects the call', limit, async () => {
  enterShell('onboarding', () => {
    throw new Error('gone');
  });
  await assert.rejects(invoke('get_server'), /gone/);
  leaveShell();
});

test('__KIVO_SETTLE__ is installed non-enumerable and fixed', limit, () => {
  const descriptor = Object.getOwnPropertyDescriptor(globalThis, '__KIVO_SETTLE__');
  assert.equal(typeof descriptor.value, 'function');
  assert.equal(descriptor.enumerable, false);
  assert.equal(descriptor.writable, false);
  assert.ok(!Object.keys(globalThis).includes('__KIVO_SETTLE__'));
});
