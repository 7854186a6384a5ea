// Fails when the script the start page loads first is larger than the limit once compressed
// (gzip and brotli, the larger counts). Usage: node check_entry_size.mjs DIST_DIR LIMIT_KB
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, gzipSync } from "node:zlib";

const [dist, limitKb] = process.argv.slice(2);
const page = readFileSync(join(dist, "index.html"), "utf8");
const src = /<script type="module"[^>]*src="([^"]+)"/.exec(page)?.[1];
if (!src) {
  console.error("the start page loads no module script");
  process.exit(1);
}
const bytes = readFileSync(join(dist, src));
const compressed = Math.max(gzipSync(bytes, { level: 9 }).length, brotliCompressSync(bytes).length);
const limit = Number(limitKb) * 1024;
console.log(`${src}: ${bytes.length} bytes, ${compressed} compressed (limit ${limit})`);
process.exit(compressed <= limit ? 0 : 1);
