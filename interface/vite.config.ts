import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

// The project's web site, set at build time (make ADRESSE_SITE=…); the host is built with the same.
const adresseSite = process.env.ORVEL_ADRESSE_SITE || 'https://orvel.fr';
if (!/^https:\/\/[A-Za-z0-9.-]+(:[0-9]+)?(\/[A-Za-z0-9._~-]+)*$/.test(adresseSite))
  throw new Error(`ORVEL_ADRESSE_SITE must be an https address without a trailing slash: ${adresseSite}`);

// The font packages offer each face as woff2 and woff; the web view reads woff2, so the woff
// copies would only swell the program.
const seulementWoff2 = {
  name: 'polices-woff2',
  enforce: 'pre' as const,
  transform(code: string, id: string) {
    if (!/[\\/]@fontsource[\\/].*\.css$/.test(id)) return null;
    return code.replace(/,\s*url\([^)]*\.woff\) format\('woff'\)/g, '');
  },
};

// Two entries: the page with the shell, and the assessment screens, loaded by the shell's bridge
// from /heritage/application/.
export default defineConfig({
  base: '/',
  plugins: [seulementWoff2],
  define: { __ORVEL_ADRESSE_SITE__: JSON.stringify(adresseSite) },
  build: {
    outDir: resolve(import.meta.dirname, '../build/interface'),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    target: 'es2022',
    // The web view preloads modules itself; the polyfill would only watch the whole document.
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: {
        index: resolve(import.meta.dirname, 'index.html'),
        application: resolve(import.meta.dirname, 'heritage/application/application.ts'),
      },
      output: {
        entryFileNames: (entree) =>
          entree.name === 'application' ? 'heritage/application/application.js' : 'assets/[name]-[hash].js',
        assetFileNames: (fichier) =>
          fichier.names?.some((n) => n === 'application.css')
            ? 'heritage/application/application.css'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts', 'heritage/**/*.test.ts'],
    environment: 'node',
    passWithNoTests: true,
  },
});
