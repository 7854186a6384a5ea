// First run: theme and language chosen in the settings, autostart switched on, a backup made and
// restored; the next run (persist_second_run.js) finds the choices again after the restart.
const password = "Sicher123";
await setupDatabase(password);
await keepRecoveryKey();

await openSettings("general");
check(document.documentElement.dataset.theme === E2E.theme, "the run's theme before the switch");
click($(`[data-theme-choice=${E2E.switchTo}] input`), "theme " + E2E.switchTo);
click($$("input[name=language]").find((i) => i.value === "en"), "English");
await settle();
check(document.documentElement.dataset.theme === E2E.switchTo, "theme switched without a reload");
check(getComputedStyle(document.body).backgroundColor === THEME_BACKGROUNDS[E2E.switchTo], E2E.switchTo + " background: " +
  getComputedStyle(document.body).backgroundColor);
check(byText("nav button", "Transactions"), "English texts at once");

// Autostart: the entry in the session's own configuration folder.
const autostartEntry = `${E2E.configHome}/autostart/com.morvane.app.desktop`;
const autostart = $("[aria-labelledby=autostart-label]");
// The switch is busy until the system told whether autostart is on.
await waitFor(() => autostart.getAttribute("aria-busy") === "false" && !autostart.disabled, "the autostart state");
check(autostart.getAttribute("aria-checked") === "false", "autostart off at first");
check((await fileText(autostartEntry)) === null, "no autostart entry before");
click(autostart, "autostart on");
await waitFor(() => autostart.getAttribute("aria-checked") === "true", "autostart on");
const entry = (await fileText(autostartEntry)) || "";
check(/^\[Desktop Entry\]\n/.test(entry) && /\nName=Morvane\n/.test(entry) && /\nExec=.+\n/.test(entry), "the autostart entry: " + entry.slice(0, 80));
check((await call("plugin:autostart|is_enabled")) === true, "autostart reported on");
await snap("settings-general-" + E2E.switchTo + "-en");

// A backup holds the English choice; then German again, and the backup restored.
await openSettings("data");
fill($("#backup-label"), "e2e");
click(byText("button", "Create backup"), "create backup");
await waitFor(() => $$("[data-testid=backup-list] td").some((td) => /-e2e\.sqlite$/.test(td.textContent)), "the new backup");
await snap("backups");
await openSettings("general");
click($$("input[name=language]").find((i) => i.value === "de"), "Deutsch");
await settle();
check(byText("nav button", "Transaktionen"), "German again");
await openSettings("data");
// The list comes from the native side after the section opens.
const row = await waitFor(() => $$("[data-testid=backup-list] tr").find((tr) => /-e2e\.sqlite/.test(tr.textContent)),
  "the backup in the list");
click(row.querySelector("button.btn"), "restore");
fill(await waitFor(() => $("#restore-password"), "the restore dialog"), password);
await settle();
await snap("backup-restore");
click($("dialog[open] footer button.primary"), "restore now");
await waitFor(() => $("[data-screen=lock]"), "the lock screen after the restore");
await unlock(password);
check(byText("nav button", "Transactions"), "the restored database brings back English");
check((await call("get_setting", { key: "theme" })) === E2E.switchTo, "theme stored with the profile");
const backups = await call("backup_list", {});
check(backups.some((b) => /-prerestore\.sqlite$/.test(b.filename)), "a pre-restore copy was kept");
return report();
