// The page shows the application's version from the one place that holds it, project() in the
// top-level CMakeLists.txt; nothing in the page's own files is a second source.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { applicationVersion, versionedDocument, VERSION_MARK } from '../../web/version.config.js';

const read = (path) => readFileSync(new URL(path, import.meta.url), 'utf8');

test('the document marks both places for the version and writes none itself', () => {
  const page = read('../../web/index.html');
  assert.match(page, /<span class="brand-version">V%KIVO_VERSION%<\/span>/);
  assert.match(page, /<footer class="foot">KIVO Desktop V%KIVO_VERSION% · 2026<\/footer>/);
  assert.equal(page.split(VERSION_MARK).length - 1, 2);
  assert.doesNotMatch(page, /\d+\.\d+\.\d+/);
  assert.equal(JSON.parse(read('../../web/package.json')).version, undefined);
});

test('the build writes the version it is given, else the one of project()', () => {
  const project = /project\(kivo-desktop VERSION (\S+)/.exec(read('../../CMakeLists.txt'))[1];
  assert.equal(applicationVersion({}), project);
  assert.equal(applicationVersion({ KIVO_VERSION: '9.8.7' }), '9.8.7');
  const html = read('../../web/index.html');
  const built = versionedDocument('9.8.7').transformIndexHtml.handler(html);
  assert.ok(built.includes('<span class="brand-version">V9.8.7</span>'));
  assert.ok(built.includes('KIVO Desktop V9.8.7 · 2026'));
  assert.ok(!built.includes(VERSION_MARK));
});
