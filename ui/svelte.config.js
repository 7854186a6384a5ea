// Svelte's compiler settings, shared by the build and by svelte-check. Component styles are
// injected by the scripts: the start page's one style sheet holds only the font faces.
import { vitePreprocess } from "@sveltejs/vite-plugin-svelte";

export default {
  preprocess: vitePreprocess({ script: true }),
  compilerOptions: { css: "injected", runes: true },
};
