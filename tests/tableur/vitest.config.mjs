// The spreadsheets and word-processing documents opened by LibreOffice (Debian's libreoffice-calc and
// libreoffice-writer, headless; poppler-utils reads the PDFs back). Run from
// interface/, whose packages these tests use: npx vitest run --config ../tests/tableur/vitest.config.mjs
export default {
  root: import.meta.dirname,
  test: {
    include: ['*.test.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
};
