// Minimal PNG writer for the product images: 8-bit RGB, RGBA or palette with transparency.
import { deflateSync } from "node:zlib";

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Uint8Array): Buffer {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "ascii");
  Buffer.from(data).copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

export type PngImage =
  | { kind: "rgb" | "rgba"; width: number; height: number; pixels: Uint8Array }
  | { kind: "palette"; width: number; height: number; pixels: Uint8Array; palette: Uint8Array /* RGBA */ };

export function encodePng(image: PngImage): Buffer {
  const channels = image.kind === "rgb" ? 3 : image.kind === "rgba" ? 4 : 1;
  const colourType = image.kind === "rgb" ? 2 : image.kind === "rgba" ? 6 : 3;
  const header = Buffer.alloc(13);
  header.writeUInt32BE(image.width, 0);
  header.writeUInt32BE(image.height, 4);
  header[8] = 8;
  header[9] = colourType;

  // Each scanline is written with the "Up" filter: the images are mostly flat areas.
  const stride = image.width * channels;
  const raw = Buffer.alloc((stride + 1) * image.height);
  for (let y = 0; y < image.height; y++) {
    raw[y * (stride + 1)] = 2;
    for (let i = 0; i < stride; i++) {
      const above = y > 0 ? image.pixels[(y - 1) * stride + i] : 0;
      raw[y * (stride + 1) + 1 + i] = (image.pixels[y * stride + i] - above) & 0xff;
    }
  }

  const parts = [Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header)];
  if (image.kind === "palette") {
    const entries = image.palette.length / 4;
    const rgb = new Uint8Array(entries * 3);
    const alpha = new Uint8Array(entries);
    for (let i = 0; i < entries; i++) {
      rgb.set(image.palette.subarray(i * 4, i * 4 + 3), i * 3);
      alpha[i] = image.palette[i * 4 + 3];
    }
    parts.push(chunk("PLTE", rgb), chunk("tRNS", alpha));
  }
  parts.push(chunk("IDAT", deflateSync(raw, { level: 9 })), chunk("IEND", new Uint8Array(0)));
  return Buffer.concat(parts);
}
