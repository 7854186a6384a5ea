// The product's images, drawn when the front end is built: a gold "M" on a navy tile. Nothing
// is copied in; the build emits them at the root of the output folder, the dev server serves them.
import type { Plugin } from "vite";
import { encodePng, type PngImage } from "./png";

const navy = [0x1e, 0x3a, 0x5f];
const gold = [0xc9, 0xa8, 0x4c];
const ivory = [0xfa, 0xfa, 0xf9];

// The letter as one stroked polyline in unit coordinates.
const stroke: [number, number][] = [
  [0.27, 0.72],
  [0.27, 0.3],
  [0.5, 0.58],
  [0.73, 0.3],
  [0.73, 0.72],
];
const strokeHalfWidth = 0.055;

function segmentDistance(px: number, py: number, a: [number, number], b: [number, number]): number {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const t = Math.max(0, Math.min(1, ((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - a[0] - t * dx, py - a[1] - t * dy);
}

function insideTile(px: number, py: number, shape: "rounded" | "circle"): boolean {
  if (shape === "circle") return Math.hypot(px - 0.5, py - 0.5) <= 0.5;
  const r = 0.22;
  const qx = Math.max(Math.abs(px - 0.5) - (0.5 - r), 0);
  const qy = Math.max(Math.abs(py - 0.5) - (0.5 - r), 0);
  return Math.hypot(qx, qy) <= r;
}

function onLetter(px: number, py: number): boolean {
  for (let i = 1; i < stroke.length; i++) {
    if (segmentDistance(px, py, stroke[i - 1], stroke[i]) <= strokeHalfWidth) return true;
  }
  return false;
}

// Coverage of tile and letter per pixel, from 4x4 samples.
function coverage(size: number, shape: "rounded" | "circle"): { tile: Float32Array; letter: Float32Array } {
  const tile = new Float32Array(size * size);
  const letter = new Float32Array(size * size);
  const n = 4;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      let inTile = 0;
      let inLetter = 0;
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const px = (x + (sx + 0.5) / n) / size;
          const py = (y + (sy + 0.5) / n) / size;
          if (insideTile(px, py, shape)) {
            inTile++;
            if (onLetter(px, py)) inLetter++;
          }
        }
      }
      tile[y * size + x] = inTile / (n * n);
      letter[y * size + x] = inTile ? inLetter / inTile : 0;
    }
  }
  return { tile, letter };
}

const mix = (a: number[], b: number[], t: number) => a.map((v, i) => Math.round(v + (b[i] - v) * t));

// Palette image: 16 tile-coverage levels by 16 letter-coverage levels.
function paletteIcon(size: number): PngImage {
  const { tile, letter } = coverage(size, "rounded");
  const palette = new Uint8Array(256 * 4);
  for (let a = 0; a < 16; a++) {
    for (let t = 0; t < 16; t++) {
      const i = a * 16 + t;
      palette.set([...mix(navy, gold, t / 15), Math.round((a / 15) * 255)], i * 4);
    }
  }
  const pixels = new Uint8Array(size * size);
  for (let i = 0; i < size * size; i++) {
    pixels[i] = Math.round(tile[i] * 15) * 16 + Math.round(letter[i] * 15);
  }
  return { kind: "palette", width: size, height: size, pixels, palette };
}

function rgbIcon(size: number): PngImage {
  const { tile, letter } = coverage(size, "rounded");
  const pixels = new Uint8Array(size * size * 3);
  for (let i = 0; i < size * size; i++) {
    pixels.set(mix(ivory, mix(navy, gold, letter[i]), tile[i]), i * 3);
  }
  return { kind: "rgb", width: size, height: size, pixels };
}

function rgbaLogo(size: number): PngImage {
  const { tile, letter } = coverage(size, "circle");
  const pixels = new Uint8Array(size * size * 4);
  for (let i = 0; i < size * size; i++) {
    pixels.set([...mix(navy, gold, letter[i]), Math.round(tile[i] * 255)], i * 4);
  }
  return { kind: "rgba", width: size, height: size, pixels };
}

function drawAll(): Map<string, Buffer> {
  return new Map([
    ["morvane-icon.png", encodePng(paletteIcon(535))],
    ["morvane-icon-hd.png", encodePng(rgbIcon(512))],
    ["morvane-logo.png", encodePng(rgbaLogo(128))],
  ]);
}

export function productImages(): Plugin {
  let images: Map<string, Buffer> | undefined;
  const get = () => (images ??= drawAll());
  return {
    name: "morvane-product-images",
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const image = get().get((req.url ?? "").replace(/^\//, "").split("?")[0]);
        if (!image) return next();
        res.setHeader("Content-Type", "image/png");
        res.end(image);
      });
    },
    generateBundle() {
      for (const [fileName, source] of get()) this.emitFile({ type: "asset", fileName, source });
    },
  };
}
