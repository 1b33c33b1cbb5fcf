// The page's address check, driven by the case table shared with the native address rules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { isDeepStrictEqual } from 'node:util';

import {
  checkAddress,
  EMPTY_MESSAGE,
  EXAMPLE_ADDRESS,
  INVALID_MESSAGE,
} from '../../web/src/address.js';

const cases = JSON.parse(
  readFileSync(new URL('../data/address_cases.json', import.meta.url), 'utf8'),
);

const messages = { empty: EMPTY_MESSAGE, invalid: INVALID_MESSAGE };

test('the messages are the fixed Spanish texts, with the placeholder as example', () => {
  assert.equal(EMPTY_MESSAGE, 'Escribe la URL de tu KIVO.');
  assert.equal(INVALID_MESSAGE, 'La URL no es válida. Ejemplo: https://kivo.miempresa.example');
  const page = readFileSync(new URL('../../web/index.html', import.meta.url), 'utf8');
  assert.equal(/placeholder="([^"]*)"/.exec(page)?.[1], EXAMPLE_ADDRESS);
});

test('every case of the address table', () => {
  assert.ok(cases.length > 0);
  const wrong = [];
  for (const row of cases) {
    // The page's own expectation wins where the two checks are meant to differ.
    const { output, error } = { output: row.output, error: row.error, ...row.page };
    const expected = error ? { ok: false, error: messages[error] } : { ok: true, url: output };
    const actual = checkAddress(row.input);
    if (!isDeepStrictEqual(actual, expected)) wrong.push({ input: row.input, actual, expected });
  }
  assert.deepEqual(wrong, []);
});

test('an absent value counts as empty', () => {
  for (const value of [undefined, null]) {
    assert.deepEqual(checkAddress(value), { ok: false, error: EMPTY_MESSAGE });
  }
});
