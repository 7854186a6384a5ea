// The OCR engine for scanned statements: its worker, core and trained data (German and
// English) are the application's own files at fixed paths, so nothing is fetched from elsewhere
// and nothing is cached outside the profile.
import { createWorker, OEM, type Worker } from "tesseract.js";

export const ocrPaths = {
  workerPath: "/tesseract/worker.min.js",
  corePath: "/tesseract/core",
  langPath: "/tesseract/lang",
} as const;

export async function startOcr(onProgress: (share: number) => void): Promise<Worker> {
  return createWorker(["deu", "eng"], OEM.LSTM_ONLY, {
    ...ocrPaths,
    workerBlobURL: false,
    gzip: true,
    cacheMethod: "none",
    logger: (m: { status: string; progress: number }) => {
      if (m.status === "recognizing text") onProgress(m.progress);
    },
  });
}

export async function readImage(worker: Worker, image: HTMLCanvasElement): Promise<string> {
  const { data } = await worker.recognize(image);
  return data.text;
}
