// First setup to recovery key to lock to unlock, a forgotten password, and every screen of the
// frame that runs on the store commands: each one pictured and checked in the run's theme.
const password = "Sicher123";
await waitFor(() => $("[data-screen=setup]"), "the setup screen");
check(document.documentElement.dataset.theme === E2E.theme, "theme applied from the start page's key");
checkWordsAndControls("setup");
await snap("setup");

// The rules are shown as they are checked.
fill($("#new-password"), "abc");
await settle();
const rules = () => $$("[data-screen=setup] li").map((li) => li.classList.contains("ok"));
check(JSON.stringify(rules()) === "[false,true,false,false]", "rules for abc: " + JSON.stringify(rules()));
check($("[data-screen=setup] button[type=submit]").disabled, "setup refused while the rules fail");
fill($("#new-password"), password);
fill($("#new-password-repeat"), password);
await settle();
check(JSON.stringify(rules()) === "[true,true,true,true]", "all rules met");
checkWordsAndControls("setup-rules-met");
await snap("setup-rules-met");
click($("[data-screen=setup] button[type=submit]"), "create database");

const key = await waitFor(() => $("[data-testid=recovery-key]")?.textContent.trim(), "the recovery key");
check(/^[A-Z0-9]{4}(-[A-Z0-9]{4}){3}$/.test(key), "a recovery key of four groups");
check($("[data-screen=recovery-key] button.primary").disabled, "continue waits for the confirmation");
checkWordsAndControls("recovery-key");
await snap("recovery-key");
await keepRecoveryKey();
check((await window.__MORVANE__.invoke("db_status", {})) === "unlocked", "unlocked after setup");

// The frame: nine tabs in the order the assistant describes.
const tabs = $$("nav [data-tab]").map((b) => b.textContent.trim());
check(
  JSON.stringify(tabs) ===
    JSON.stringify(["Dashboard", "Transaktionen", "Wiederkehrende Zahlungen", "Sparziele", "Analyse", "Kategorien",
      "Simulator", "Notizen", "Einstellungen"]),
  "tabs: " + tabs.join(", "),
);
checkWordsAndControls("dashboard");
await snap("dashboard");
await openTab("transactions");
await waitFor(() => byText("main p", "Noch keine Transaktionen."), "the empty list of bookings");
checkWordsAndControls("transactions-without-finance");
await snap("transactions-without-finance");
for (const section of ["general", "security", "data", "profiles", "log"]) {
  await openSettings(section);
  checkWordsAndControls("settings-" + section);
  await snap("settings-" + section);
}

// Quick entry opens with a real Ctrl+E and closes with Escape.
await pressKeys("ctrl+e");
await waitFor(() => document.activeElement === $("#quick-line"), "quick entry");
await typeKeys("12,50 Bäcker");
check(/Ausgabe/.test($("[data-screen=quick-entry] .preview")?.textContent ?? ""), "quick entry preview");
checkWordsAndControls("quick-entry");
await snap("quick-entry");
await pressKeys("Escape");
await waitFor(() => !$("dialog[open]"), "Escape to close quick entry");

// Lock, a wrong password, the forgotten-password screen, then unlock.
click($("aside [data-action=lock]"), "lock");
await waitFor(() => $("[data-screen=lock]"), "the lock screen");
check((await window.__MORVANE__.invoke("db_status", {})) === "locked", "locked");
checkWordsAndControls("lock");
await snap("lock");
fill($("#unlock-password"), "Falsch123");
await settle();
click($("[data-screen=lock] button[type=submit]"), "unlock");
const error = await waitFor(() => $("[data-screen=lock] [role=alert]")?.textContent.trim(), "the wrong-password message");
check(error === "Das Passwort ist falsch.", "wrong password told: " + error);
checkWordsAndControls("lock-wrong-password");
await snap("lock-wrong-password");
click(byText("[data-screen=lock] button", "Passwort vergessen?"), "forgot");
await waitFor(() => $("[data-screen=recover]"), "the recovery screen");
checkWordsAndControls("recover");
await snap("recover");

// The recovery key sets a new password and issues a new key.
const newPassword = "Neu4567";
fill($("#recover-key"), key);
fill($("#recover-password"), newPassword);
fill($("#recover-repeat"), newPassword);
await settle();
click($("[data-screen=recover] button[type=submit]"), "set new password");
const newKey = await waitFor(() => $("[data-testid=recovery-key]")?.textContent.trim(), "the new recovery key");
check(newKey !== key, "a new recovery key after recovery");
await keepRecoveryKey();
click($("aside [data-action=lock]"), "lock");
await unlock(newPassword);
check((await window.__MORVANE__.invoke("db_status", {})) === "unlocked", "unlocked with the new password");
return report();
