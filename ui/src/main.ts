// First form of the front end: once this module has loaded it replaces the splash screen with
// a placeholder screen and shows that a command round trip to the native side works.
import "./fonts.css";

type Invoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

declare global {
  interface Window {
    __MORVANE__?: { invoke: Invoke };
  }
}

const statusTexts: Record<string, string> = {
  needs_setup: "Noch keine Datenbank angelegt",
  needs_migration: "Datenbank muss verschlüsselt werden",
  locked: "Datenbank gesperrt",
  unlocked: "Datenbank entsperrt",
};

// The style sheet carries only the font faces; screens style their elements directly.
function element(tag: string, style: Partial<CSSStyleDeclaration>, text?: string): HTMLElement {
  const el = document.createElement(tag);
  Object.assign(el.style, style);
  if (text !== undefined) el.textContent = text;
  return el;
}

async function showDatabaseStatus(line: HTMLElement): Promise<void> {
  const bridge = window.__MORVANE__;
  if (!bridge) {
    line.textContent = "Keine Verbindung zur Anwendung";
    return;
  }
  try {
    const status = await bridge.invoke("db_status", {});
    line.textContent = typeof status === "string" ? (statusTexts[status] ?? status) : JSON.stringify(status);
  } catch (error) {
    line.textContent = `Fehler: ${String(error)}`;
    line.style.color = "#b91c1c";
  }
}

function mount(root: HTMLElement): void {
  const screen = element("main", {
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    justifyContent: "center",
    gap: "8px",
    height: "100vh",
    background: "#fafaf9",
    color: "#18181b",
    fontFamily: "'Inter', -apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, sans-serif",
  });
  const logo = element("img", { width: "64px", height: "64px", marginBottom: "12px" }) as HTMLImageElement;
  logo.src = "/morvane-logo.png";
  logo.alt = "Morvane";
  const status = element(
    "p",
    { marginTop: "24px", fontSize: "14px", fontWeight: "500", color: "#1e3a5f" },
    "Verbindung wird geprüft …",
  );
  status.id = "db-status";
  screen.append(
    logo,
    element("h1", { margin: "0", fontFamily: "'Fraunces', serif", fontSize: "28px", fontWeight: "800" }, "Morvane"),
    element(
      "p",
      { margin: "0", color: "#71717a", fontSize: "13px", letterSpacing: "0.05em" },
      "Dein persönlicher Finanzmanager",
    ),
    status,
  );
  root.replaceChildren(screen);
  document.body.style.background = "#fafaf9";
  void showDatabaseStatus(status);
}

const root = document.getElementById("root");
if (root) mount(root);
