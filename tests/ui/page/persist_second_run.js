// After the restart: the splash and the lock screen already in the chosen theme and language.
check(window.__splashSeen && window.__splashSeen.background === "rgb(18, 16, 20)", "splash in slate: " +
  JSON.stringify(window.__splashSeen));
await waitFor(() => $("[data-screen=lock]"), "the lock screen");
check(document.documentElement.lang === "en", "language kept");
check($("[data-screen=lock] h1").textContent.trim() === "Morvane is locked", "lock screen in English");
await snap("lock-after-restart");
await unlock("Sicher123");
check(document.documentElement.dataset.theme === "slate", "theme kept");
check(byText("nav button", "Settings"), "English after unlocking");
return report();
