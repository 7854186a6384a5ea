// A database that is not encrypted yet (the driver leaves an empty, plain file) is converted.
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
return report();
