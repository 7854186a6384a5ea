// The OCR engine's files at their fixed paths: its worker, the three LSTM core builds and the
// English and German trained data, both as their npm data packages ship them gzipped (the
// 4.0.0_best_int family). The dev server serves the same.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import type { Plugin } from "vite";

const require = createRequire(import.meta.url);
const packageDir = (name: string) => dirname(require.resolve(`${name}/package.json`));

export function ocrFiles(): Map<string, () => Buffer> {
  const tesseract = packageDir("tesseract.js");
  const core = packageDir("tesseract.js-core");
  const files = new Map<string, () => Buffer>();
  files.set("tesseract/worker.min.js", () => readFileSync(join(tesseract, "dist", "worker.min.js")));
  for (const build of ["lstm", "simd-lstm", "relaxedsimd-lstm"]) {
    const name = `tesseract-core-${build}.wasm.js`;
    files.set(`tesseract/core/${name}`, () => readFileSync(join(core, name)));
  }
  for (const lang of ["deu", "eng"]) {
    const data = packageDir(`@tesseract.js-data/${lang}`);
    files.set(`tesseract/lang/${lang}.traineddata.gz`, () => readFileSync(join(data, "4.0.0_best_int", `${lang}.traineddata.gz`)));
  }
  return files;
}

export function ocrAssets(): Plugin {
  const files = ocrFiles();
  return {
    name: "morvane-ocr-assets",
    generateBundle() {
      for (const [fileName, read] of files) this.emitFile({ type: "asset", fileName, source: read() });
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const read = files.get((req.url ?? "").split("?")[0].replace(/^\//, ""));
        if (!read) return next();
        res.setHeader("Content-Type", req.url?.endsWith(".js") ? "text/javascript" : "application/gzip");
        res.end(read());
      });
    },
  };
}
