// The four colour themes. The name is kept in local storage under "finanz.theme", where the start
// page's inline script reads it to colour the splash screen; the page's colours are CSS custom
// properties on the root element, so a switch repaints without a reload.
export const themeNames = ["ivory", "slate", "midnight", "carbon"] as const;
export type ThemeName = (typeof themeNames)[number];
export const kThemeStorageKey = "finanz.theme";

export interface Palette {
  bg: string;
  surface: string;
  surface2: string;
  border: string;
  text: string;
  muted: string;
  accent: string;
  accentText: string;
  income: string;
  expense: string;
  danger: string;
  focus: string;
  scheme: "light" | "dark";
}

// Backgrounds, text and accents follow the splash colours of each theme; muted text is a touch
// stronger than the splash subtitle so that small text stays readable.
export const palettes: Record<ThemeName, Palette> = {
  ivory: {
    bg: "#fafaf9", surface: "#ffffff", surface2: "#f4f4f3", border: "#e4e4e7", text: "#18181b",
    muted: "#5f5f68", accent: "#1e3a5f", accentText: "#ffffff", income: "#166534", expense: "#9f1239",
    danger: "#b91c1c", focus: "#1e3a5f", scheme: "light",
  },
  slate: {
    bg: "#121014", surface: "#1b181d", surface2: "#241f26", border: "#3a3338", text: "#ece5dd",
    muted: "#aaa29b", accent: "#c07a4a", accentText: "#121014", income: "#86c79a", expense: "#f0a08c",
    danger: "#f28b82", focus: "#e0a070", scheme: "dark",
  },
  midnight: {
    bg: "#0b0f1a", surface: "#121828", surface2: "#1a2236", border: "#2a3550", text: "#f1f5f9",
    muted: "#a3b0c2", accent: "#4f7cff", accentText: "#0b0f1a", income: "#6ee7a8", expense: "#fda4af",
    danger: "#fca5a5", focus: "#8aa8ff", scheme: "dark",
  },
  carbon: {
    bg: "#09090b", surface: "#131316", surface2: "#1c1c20", border: "#303036", text: "#e4e4e7",
    muted: "#a1a1aa", accent: "#c9a84c", accentText: "#09090b", income: "#86efac", expense: "#fca5a5",
    danger: "#fca5a5", focus: "#e0c270", scheme: "dark",
  },
};

export function isThemeName(value: unknown): value is ThemeName {
  return typeof value === "string" && (themeNames as readonly string[]).includes(value);
}

export function storedTheme(): ThemeName {
  try {
    const value = localStorage.getItem(kThemeStorageKey);
    if (isThemeName(value)) return value;
  } catch {
    // storage unavailable: the default applies, as on the start page
  }
  return "ivory";
}

export function applyTheme(name: ThemeName, persist = true): void {
  const p = palettes[name];
  const root = document.documentElement;
  const vars: Record<string, string> = {
    "--bg": p.bg, "--surface": p.surface, "--surface-2": p.surface2, "--border": p.border,
    "--text": p.text, "--muted": p.muted, "--accent": p.accent, "--accent-text": p.accentText,
    "--income": p.income, "--expense": p.expense, "--danger": p.danger, "--focus": p.focus,
  };
  for (const [k, v] of Object.entries(vars)) root.style.setProperty(k, v);
  root.style.colorScheme = p.scheme;
  root.dataset.theme = name;
  document.body.style.background = p.bg;
  if (!persist) return;
  try {
    localStorage.setItem(kThemeStorageKey, name);
  } catch {
    // the setting in the database still carries the choice
  }
}
