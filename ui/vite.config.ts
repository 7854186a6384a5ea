import { defineConfig } from "vite";
import { svelte } from "@sveltejs/vite-plugin-svelte";
import { ocrAssets } from "./build/ocr-assets";
import { productImages } from "./build/product-images";

export default defineConfig({
  plugins: [svelte(), productImages(), ocrAssets()],
  // The window loads the development server from here in development builds.
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Every file is served from the executable's table: nothing is inlined as a data URL, and
    // the style sheet stays one file.
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith(".css"))
            ? "assets/index-[hash][extname]"
            : "assets/[name]-[hash][extname]",
      },
    },
  },
});
