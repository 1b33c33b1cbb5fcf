// The application's version on the page. It is written once, in project() of the top-level
// CMakeLists.txt: the build passes it as KIVO_VERSION, and a development server started by hand
// reads it from that line.
import { readFileSync } from 'node:fs';

export const VERSION_MARK = '%KIVO_VERSION%';

export function applicationVersion(env = process.env) {
  if (env.KIVO_VERSION) return env.KIVO_VERSION;
  const cmake = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
  const found = /\bproject\(\s*kivo-desktop\s+VERSION\s+(\d+(?:\.\d+)*)/.exec(cmake);
  if (found === null) throw new Error('KIVO_VERSION is not set and project() names no version');
  return found[1];
}

// Writes the version wherever the document holds the mark.
export function versionedDocument(version = applicationVersion()) {
  return {
    name: 'kivo-version',
    // Before Vite's own %NAME% replacement, which knows only its VITE_ variables.
    transformIndexHtml: {
      order: 'pre',
      handler: (html) => html.replaceAll(VERSION_MARK, version),
    },
  };
}
