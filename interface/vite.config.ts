import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

// Two entries: the page with the shell, and the assessment screens, loaded by the shell's bridge
// from /heritage/application/.
export default defineConfig({
  base: '/',
  build: {
    outDir: resolve(import.meta.dirname, '../build/interface'),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    target: 'es2022',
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
