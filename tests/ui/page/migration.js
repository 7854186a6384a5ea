// A database that is not encrypted yet (the driver leaves an empty, plain file) is converted, and
// its screens open at once.
await waitFor(() => $("[data-screen=migrate]"), "the conversion screen");
check((await window.__MORVANE__.invoke("db_status", {})) === "needs_migration", "a plain database");
await snap("migrate");
fill($("#new-password"), "Sicher123");
fill($("#new-password-repeat"), "Sicher123");
await settle();
click($("[data-screen=migrate] button[type=submit]"), "encrypt");
await waitFor(() => $("[data-testid=recovery-key]"), "the recovery key");
await keepRecoveryKey();
check((await window.__MORVANE__.invoke("db_status", {})) === "unlocked", "encrypted and open");
// What each screen shows once its data came, or the reason it did not.
const answered = { recurring: "main [data-panel=forecast], main .panel[role=alert]", goals: "main .panel" };
// Straight on to the screens that read the columns a plain file of an earlier version lacks,
// with no lock and unlock in between.
for (const tab of ["recurring", "goals"]) {
  await openTab(tab);
  await waitFor(() => $(answered[tab]), "the screen " + tab + " to load");
  const failed = $("main .panel[role=alert]");
  check(!failed, `${tab} loads after the conversion: ${failed?.textContent.trim()}`);
  await snap(`migrated-${tab}`);
}
return report();
