// Password change and a new recovery key in the settings; a second profile created, opened,
// locked, renamed and deleted, no notice of one profile standing on the lock screen; the window's
// close request told once.

// A key issued inside the application is shown until the user marks it as kept.
async function keepDialogKey() {
  click($("dialog[open] input[type=checkbox]"), "kept it");
  await settle();
  click($("dialog[open] button.primary"), "continue");
}

await setupDatabase("Sicher123");
await keepRecoveryKey();

await openSettings("security");
fill($("#pw-current"), "Sicher123");
fill($("#pw-new"), "Anders789");
fill($("#pw-repeat"), "Anders789");
await settle();
click($("[data-section-panel=security] form button[type=submit]"), "change password");
await waitFor(() => $("dialog[open] [data-testid=recovery-key]"), "the new key after the change");
check(!$("dialog[open] header button"), "the key dialog cannot be dismissed unread");
await snap("password-changed-key");
await keepDialogKey();
await settle();
fill($("#newkey-password"), "Anders789");
await settle();
click(byText("button", "Schlüssel erstellen"), "new recovery key");
await waitFor(() => $("dialog[open] [data-testid=recovery-key]"), "the regenerated key");
await keepDialogKey();
await settle();

// A second profile, with a password of its own.
await openSettings("profiles");
fill($("#profile-name"), "Alex");
fill($("#profile-password"), "Profil123");
fill($("#profile-repeat"), "Profil123");
await settle();
click($("[data-section-panel=profiles] form button[type=submit]"), "create profile");
await waitFor(() => $("dialog[open] [data-testid=recovery-key]"), "the new profile's key");
check(/Alex/.test($("dialog[open] h2").textContent), "the key names the profile");
await keepDialogKey();
await waitFor(() => $$("[data-testid=profile-list] > li").length === 2, "two profiles");
await snap("settings-profiles-two");
click(byText("[data-section-panel=profiles] button", "Wechseln"), "switch");
await waitFor(() => $("#lock-profile"), "the lock screen with the profile choice");
check($("#lock-profile").value === "2", "the lock screen opens the chosen profile");
check(shownNotices().length === 0, "the first profile's notices stay with it: " + JSON.stringify(shownNotices()));
await snap("lock-two-profiles");
await unlock("Profil123");

// Locked with two profiles: the lock screen offers both and shows nothing the open one told.
await openSettings("data");
fill($("#backup-label"), "Vor dem Umzug");
$("#backup-label").form.requestSubmit();
await waitForNotice(/^Die Sicherung „.*“ wurde erstellt\.$/);
click($("aside [data-action=lock]"), "lock");
await waitFor(() => $("#lock-profile"), "the lock screen with the profile choice");
check(shownNotices().length === 0, "no notice on the lock screen of two profiles: " + JSON.stringify(shownNotices()));
await snap("lock-two-profiles-after-backup");
await unlock("Profil123");

await openSettings("profiles");
click(byText("[data-section-panel=profiles] button", "Umbenennen"), "rename");
fill(await waitFor(() => $("#rename-name"), "the rename dialog"), "Alex M.");
click($("dialog[open] footer button.primary"), "save name");
await waitFor(() => byText("[data-section-panel=profiles] strong", "Alex M."), "the new name");
click(byText("[data-section-panel=profiles] button", "Löschen"), "delete profile");
fill(await waitFor(() => $("#delete-profile-password"), "the delete dialog"), "Profil123");
await settle();
click($("dialog[open] footer button.danger"), "delete now");
await waitFor(() => $("[data-screen=lock]"), "the lock screen of the first profile");
const profiles = await window.__MORVANE__.invoke("profiles_list", {});
check(profiles.length === 1 && profiles[0].id === 1, "one profile left");
await unlock("Anders789");

// Closing the window keeps the program in the tray; the user is told the first time only. The
// page hears of each close after the program's own listener, which came first. The hidden window
// paints no frame: nothing below waits for one. The first close's notice is held until the
// second close has been told.
holdNews(true);
let closes = 0;
window.__MORVANE__.listen("tray-minimized", () => closes++);
for (const times of [1, 2]) {
  probe("close");
  await waitFor(() => closes === times, `close request ${times} told to the page`);
}
const told = shownNotices().filter((n) => /Infobereich/.test(n.text));
check(told.length === 1 && told[0].count === 1, "told of the tray once: " + JSON.stringify(told));

// A failure of the interface itself lands in the log.
setTimeout(() => {
  throw new Error("e2e interface failure");
});
const log = await waitFor(async () => {
  const text = await window.__MORVANE__.invoke("log_get", { lines: 50 });
  return /\[ERROR\] \[window\] .*e2e interface failure/.test(text) ? text : "";
}, "the interface's error in the log");
check(!!log, "interface error logged");
return report();
