// First run: theme and language chosen in the settings, a backup made and restored; the next run
// (persist_second_run.js) finds both choices again after the restart.
const password = "Sicher123";
await setupDatabase(password);
await keepRecoveryKey();

await openSettings("general");
click($("[data-theme-choice=slate] input"), "theme slate");
click($$("input[name=language]").find((i) => i.value === "en"), "English");
await settle();
check(document.documentElement.dataset.theme === "slate", "theme switched without a reload");
check(getComputedStyle(document.body).backgroundColor === "rgb(18, 16, 20)", "slate background");
check(byText("nav button", "Transactions"), "English texts at once");
await snap("settings-general-slate-en");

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
const row = $$("[data-testid=backup-list] tr").find((tr) => /-e2e\.sqlite/.test(tr.textContent));
click(row && row.querySelector("button.btn"), "restore");
fill(await waitFor(() => $("#restore-password"), "the restore dialog"), password);
await settle();
await snap("backup-restore");
click($("dialog[open] footer button.primary"), "restore now");
await waitFor(() => $("[data-screen=lock]"), "the lock screen after the restore");
await unlock(password);
check(byText("nav button", "Transactions"), "the restored database brings back English");
check((await window.__MORVANE__.invoke("get_setting", { key: "theme" })) === "slate", "theme stored with the profile");
const backups = await window.__MORVANE__.invoke("backup_list", {});
check(backups.some((b) => /-prerestore\.sqlite$/.test(b.filename)), "a pre-restore copy was kept");
return report();
