// After the restart: the splash and the lock screen already in the chosen theme and language,
// autostart still on; switched off, its entry is gone.
check(window.__splashSeen && window.__splashSeen.background === THEME_BACKGROUNDS[E2E.switchTo], "splash in " + E2E.switchTo + ": " +
  JSON.stringify(window.__splashSeen));
await waitFor(() => $("[data-screen=lock]"), "the lock screen");
check(document.documentElement.lang === "en", "language kept");
check($("[data-screen=lock] h1").textContent.trim() === "Morvane is locked", "lock screen in English");
await snap("lock-after-restart");
await unlock("Sicher123");
check(document.documentElement.dataset.theme === E2E.switchTo, "theme kept");
check(byText("nav button", "Settings"), "English after unlocking");

await openSettings("general");
const autostart = $("[aria-labelledby=autostart-label]");
await waitFor(() => autostart.getAttribute("aria-checked") === "true", "autostart still on after the restart");
click(autostart, "autostart off");
await waitFor(() => autostart.getAttribute("aria-checked") === "false", "autostart off");
check((await fileText(`${E2E.configHome}/autostart/com.morvane.app.desktop`)) === null, "the autostart entry is removed");
check((await call("plugin:autostart|is_enabled")) === false, "autostart reported off");
await snap("settings-general-after-restart");
return report();
