// The connection page's behaviour against a fake document and a fake shell.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { startPage } from '../../web/src/page.js';
import { EMPTY_MESSAGE, INVALID_MESSAGE } from '../../web/src/address.js';
import { fakeDocument } from './fake_document.mjs';

const limit = { timeout: 5000 };
const settled = () => new Promise((resolve) => setImmediate(resolve));

// A shell whose calls stay pending until the test settles them.
function fakeShell(label) {
  const calls = [];
  return {
    calls,
    currentLabel() {
      if (label instanceof Error) throw label;
      return label;
    },
    invoke(cmd, args) {
      let call;
      const promise = new Promise((resolve, reject) => {
        call = { cmd, args, resolve, reject };
      });
      calls.push(call);
      return promise;
    },
    last(cmd) {
      return calls.findLast((call) => call.cmd === cmd);
    },
  };
}

async function open(label, stored = null) {
  const doc = fakeDocument();
  const shell = fakeShell(label);
  const started = startPage(doc, shell);
  shell.last('get_server').resolve(stored);
  await started;
  return { doc, shell, el: doc.elements };
}

const ONBOARDING = {
  titulo: 'Conecta tu <em>KIVO.</em>',
  subtitulo:
    'Abre tu plataforma sin pasar por el navegador. El servidor sigue viviendo en tu dominio.',
  conectar: 'Conectar <span>↗</span>',
  navegador: 'Abrir en el navegador',
};
const SETTINGS = {
  titulo: 'Cambiar <em>servidor.</em>',
  subtitulo: 'Actualiza la dirección de tu instalación. La sesión se abrirá en la nueva URL.',
  conectar: 'Guardar servidor <span>↗</span>',
  navegador: 'Abrir la URL en el navegador',
};

describe('mode', () => {
  const modes = [
    ['settings', SETTINGS, 'Guardando…'],
    ['onboarding', ONBOARDING, 'Conectando…'],
    ['main', ONBOARDING, 'Conectando…'],
    ['Settings', ONBOARDING, 'Conectando…'],
    ['settings ', ONBOARDING, 'Conectando…'],
    [new Error('outside the shell'), ONBOARDING, 'Conectando…'],
  ];
  for (const [label, texts, busy] of modes) {
    test(`label ${label}`, limit, async () => {
      const { el } = await open(label);
      for (const [id, markup] of Object.entries(texts)) assert.equal(el[id].innerHTML, markup, id);
      el.url.value = 'servidor.example';
      el.form.dispatch('submit');
      assert.equal(el.conectar.innerHTML, busy);
    });
  }
});

describe('start-up fill', () => {
  test('asks get_server once, with an empty record, before anything else', limit, () => {
    const doc = fakeDocument();
    const shell = fakeShell('onboarding');
    startPage(doc, shell);
    assert.deepEqual(
      shell.calls.map(({ cmd, args }) => [cmd, args]),
      [['get_server', {}]],
    );
    assert.equal(doc.elements.error.hidden, true);
  });

  test('a stored address replaces what was typed, then is focused and selected', limit, async () => {
    const doc = fakeDocument();
    const shell = fakeShell('settings');
    const started = startPage(doc, shell);
    doc.elements.url.value = 'typed meanwhile';
    shell.last('get_server').resolve('https://servidor.example');
    await started;
    assert.equal(doc.elements.url.value, 'https://servidor.example');
    assert.equal(doc.activeElement, doc.elements.url);
    assert.equal(doc.elements.url.selected, true);
  });

  for (const [name, answer] of [
    ['null', (call) => call.resolve(null)],
    ['an empty text', (call) => call.resolve('')],
    ['a number', (call) => call.resolve(42)],
    ['a rejection', (call) => call.reject('fallo')],
  ]) {
    test(`${name} leaves the field as it is`, limit, async () => {
      const doc = fakeDocument();
      const shell = fakeShell('onboarding');
      const started = startPage(doc, shell);
      doc.elements.url.value = 'typed';
      answer(shell.last('get_server'));
      await started;
      assert.equal(doc.elements.url.value, 'typed');
      assert.equal(doc.activeElement, doc.elements.url);
      assert.equal(doc.elements.url.selected, true);
      assert.equal(doc.elements.error.hidden, true);
    });
  }
});

describe('submission', () => {
  test('a failed check shows its message and sends nothing', limit, async () => {
    for (const [value, message] of [
      ['   ', EMPTY_MESSAGE],
      ['https://', INVALID_MESSAGE],
    ]) {
      const { shell, el, doc } = await open('onboarding');
      doc.activeElement = null;
      el.url.value = value;
      const event = el.form.dispatch('submit');
      assert.equal(event.defaultPrevented, true);
      assert.equal(el.error.hidden, false);
      assert.equal(el.error.textContent, message);
      assert.equal(doc.activeElement, el.url);
      assert.equal(el.url.selected, false);
      assert.equal(shell.last('save_server'), undefined);
      assert.equal(el.conectar.disabled, false);
      assert.equal(el.conectar.innerHTML, ONBOARDING.conectar);
    }
  });

  test('sends the checked address once and stays busy on success', limit, async () => {
    const { shell, el } = await open('onboarding');
    el.url.value = '  HTTP://Servidor.Example:443/app//  ';
    const event = el.form.dispatch('submit');
    assert.equal(event.defaultPrevented, true);
    assert.equal(el.conectar.disabled, true);
    assert.equal(el.conectar.innerHTML, 'Conectando…');

    el.form.dispatch('submit');
    const saves = shell.calls.filter((call) => call.cmd === 'save_server');
    assert.deepEqual(
      saves.map((call) => call.args),
      [{ url: 'http://servidor.example:443/app' }],
    );

    saves[0].resolve('http://servidor.example:443/app');
    await settled();
    assert.equal(el.conectar.disabled, true);
    assert.equal(el.conectar.innerHTML, 'Conectando…');
    assert.equal(el.error.hidden, true);
  });

  const rejections = [
    ['<b>no</b> & más', '<b>no</b> & más'],
    ['', ''],
    [new Error('Sin permiso'), 'Sin permiso'],
    [new Error(''), 'No se pudo conectar.'],
    [{ code: 1 }, 'No se pudo conectar.'],
    [null, 'No se pudo conectar.'],
    [undefined, 'No se pudo conectar.'],
  ];
  for (const [reason, shown] of rejections) {
    test(`a rejection with ${JSON.stringify(reason) ?? 'undefined'} shows it as text and restores the button`, limit, async () => {
      const { shell, el } = await open('settings');
      el.url.value = 'servidor.example';
      el.form.dispatch('submit');
      shell.last('save_server').reject(reason);
      await settled();
      assert.equal(el.error.hidden, false);
      assert.equal(el.error.textContent, shown);
      assert.ok(!el.error.innerHTML.includes('<'), 'the error is never markup');
      assert.equal(el.conectar.disabled, false);
      assert.equal(el.conectar.innerHTML, SETTINGS.conectar);

      // Idle again: the next submission is sent.
      el.form.dispatch('submit');
      assert.equal(shell.calls.filter((call) => call.cmd === 'save_server').length, 2);
      assert.equal(el.error.hidden, true);
      assert.equal(el.error.textContent, '');
    });
  }
});

describe('browser button', () => {
  test('opens the checked address; a rejection shows the fixed message', limit, async () => {
    const { shell, el } = await open('onboarding');
    el.url.value = 'servidor.example/';
    el.navegador.dispatch('click');
    const call = shell.last('open_external');
    assert.deepEqual(call.args, { url: 'https://servidor.example' });
    assert.equal(el.navegador.disabled, false);
    call.reject('xdg-open: no encontrado');
    await settled();
    assert.equal(el.error.hidden, false);
    assert.equal(el.error.textContent, 'No se pudo abrir el navegador.');

    el.navegador.dispatch('click');
    assert.equal(el.error.hidden, true, 'a click hides the shown error');
    shell.last('open_external').resolve(null);
    await settled();
    assert.equal(el.error.hidden, true);
  });

  test('a failed check shows its message and opens nothing', limit, async () => {
    const { shell, el, doc } = await open('onboarding');
    el.url.value = '';
    el.navegador.dispatch('click');
    assert.equal(el.error.textContent, EMPTY_MESSAGE);
    assert.equal(doc.activeElement, el.url);
    assert.equal(shell.last('open_external'), undefined);
  });

  test('stays usable while a save is pending', limit, async () => {
    const { shell, el } = await open('onboarding');
    el.url.value = 'servidor.example';
    el.form.dispatch('submit');
    el.navegador.dispatch('click');
    assert.deepEqual(shell.last('open_external').args, { url: 'https://servidor.example' });
    assert.equal(el.conectar.disabled, true);
  });
});

describe('document', () => {
  test('right-click opens a menu only in the address field', limit, async () => {
    for (const label of ['onboarding', 'settings']) {
      const { el } = await open(label);
      for (const id of ['form', 'titulo', 'subtitulo', 'error', 'conectar', 'navegador']) {
        assert.equal(el[id].dispatch('contextmenu').defaultPrevented, true, `${label}: ${id}`);
      }
      assert.equal(el.url.dispatch('contextmenu').defaultPrevented, false, `${label}: url`);
    }
  });

  test('the error paragraph is announced when it changes', () => {
    const page = readFileSync(new URL('../../web/index.html', import.meta.url), 'utf8');
    assert.match(page, /<p id="error"[^>]*\srole="alert"[^>]*>/);
  });
});
