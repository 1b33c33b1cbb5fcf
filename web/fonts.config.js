// The page's four fonts: Latin subsets from the fontsource packages, served and packaged under
// fixed names in /fonts/ (the style sheet names them there).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export const FONTS = {
  'archivo-latin-normal.woff2': '@fontsource-variable/archivo/files/archivo-latin-wdth-normal.woff2',
  'instrumentserif-latin-italic.woff2':
    '@fontsource/instrument-serif/files/instrument-serif-latin-400-italic.woff2',
  'inter-latin-normal.woff2': '@fontsource-variable/inter/files/inter-latin-opsz-normal.woff2',
  'sora-latin-normal.woff2': '@fontsource-variable/sora/files/sora-latin-wght-normal.woff2',
};

function fontBytes(name) {
  return readFileSync(fileURLToPath(new URL(`./node_modules/${FONTS[name]}`, import.meta.url)));
}

export function packagedFonts() {
  return {
    name: 'kivo-packaged-fonts',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = /^\/fonts\/([^/?#]+)/.exec(req.url ?? '')?.[1];
        if (name === undefined || !Object.hasOwn(FONTS, name)) return next();
        res.setHeader('Content-Type', 'font/woff2');
        res.end(fontBytes(name));
      });
    },
    generateBundle() {
      for (const name of Object.keys(FONTS)) {
        this.emitFile({ type: 'asset', fileName: `fonts/${name}`, source: fontBytes(name) });
      }
    },
  };
}
