// The front end's entry: replaces the start page's splash screen with the application.
import "./fonts.css";
import { mount } from "svelte";
import App from "./App.svelte";
import { lang } from "./lib/i18n/i18n.svelte";
import { api, installGlobalErrorLog, notify } from "./lib/services.svelte";
import { refreshStatus } from "./lib/session.svelte";
import { applyTheme, storedTheme } from "./lib/theme";
import { t } from "./lib/i18n/i18n.svelte";

const kTrayToldKey = "finanz.trayNoticeShown";

installGlobalErrorLog();
applyTheme(storedTheme(), false);
document.documentElement.lang = lang();

// Closing the window keeps the program in the tray; the user hears of it the first time.
api().on("tray-minimized", () => {
  try {
    if (localStorage.getItem(kTrayToldKey)) return;
    localStorage.setItem(kTrayToldKey, "1");
  } catch {
    // told again next time: better than never
  }
  notify(t("frame.trayNotice"));
});

const root = document.getElementById("root");
if (root) {
  root.replaceChildren();
  mount(App, { target: root });
  void refreshStatus();
}
