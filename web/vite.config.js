import { defineConfig } from 'vite';
import { packagedFonts } from './fonts.config.js';
import { versionedDocument } from './version.config.js';

export default defineConfig({
  plugins: [packagedFonts(), versionedDocument()],
  server: { host: 'localhost', port: 1420, strictPort: true },
  preview: { host: 'localhost', port: 1420, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // Every file is packaged on its own; nothing is inlined into the script or style sheet.
    assetsInlineLimit: 0,
    // One entry script and no lazy chunks: the preload helper would be dead code.
    modulePreload: { polyfill: false },
    // The fonts are added by the plugin under these fixed paths; the style sheet keeps its URLs.
    rollupOptions: { external: [/^\/fonts\//] },
  },
});
