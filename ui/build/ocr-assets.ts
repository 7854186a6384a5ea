// The OCR engine's files at their fixed paths: its worker, the three LSTM core builds and the
// English and German trained data. English comes gzipped from its npm data package; German is
// Debian's tesseract-ocr-deu file, gzipped here at build time. The dev server serves the same.
import { readFileSync, existsSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { gzipSync } from "node:zlib";
import type { Plugin } from "vite";

const require = createRequire(import.meta.url);
const packageDir = (name: string) => dirname(require.resolve(`${name}/package.json`));

// Debian's tesseract releases keep the data under a folder named after the major version.
function debianGermanData(): string {
  const root = "/usr/share/tesseract-ocr";
  const versions = existsSync(root) ? readdirSync(root).sort().reverse() : [];
  for (const v of versions) {
    const file = join(root, v, "tessdata", "deu.traineddata");
    if (existsSync(file)) return file;
  }
  throw new Error("deu.traineddata is missing: install Debian's tesseract-ocr-deu (scripts/setup)");
}

export function ocrFiles(): Map<string, () => Buffer> {
  const tesseract = packageDir("tesseract.js");
  const core = packageDir("tesseract.js-core");
  const eng = packageDir("@tesseract.js-data/eng");
  const files = new Map<string, () => Buffer>();
  files.set("tesseract/worker.min.js", () => readFileSync(join(tesseract, "dist", "worker.min.js")));
  for (const build of ["lstm", "simd-lstm", "relaxedsimd-lstm"]) {
    const name = `tesseract-core-${build}.wasm.js`;
    files.set(`tesseract/core/${name}`, () => readFileSync(join(core, name)));
  }
  files.set("tesseract/lang/eng.traineddata.gz", () => readFileSync(join(eng, "4.0.0_best_int", "eng.traineddata.gz")));
  files.set("tesseract/lang/deu.traineddata.gz", () => gzipSync(readFileSync(debianGermanData()), { level: 9 }));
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
