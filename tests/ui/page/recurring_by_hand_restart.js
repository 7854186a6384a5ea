// The second start: the payments entered by hand are listed, by their names, with what was
// entered.
await unlock("Sicher123");
await openTab("recurring");
const row = (name) => $$("[data-table=recurring] tbody tr").find((r) => r.querySelector("[data-name]").textContent.trim() === name);
await waitFor(() => row("Zeitung Tagesblatt") && row("Child benefit"), "the payments after the restart", 30000);
check(row("Zeitung Tagesblatt") && /24\.90/.test(row("Zeitung Tagesblatt").textContent), "the newspaper is listed with its amount");
check(row("Child benefit") && /every 45 days/.test(row("Child benefit").textContent) && /paused until/.test(row("Child benefit").textContent),
  "the income is listed with its interval and pause");
const all = await call("recurrings_get_all");
check(all.filter((r) => r.confidence === 1 && ["Zeitung Tagesblatt", "Child benefit"].includes(r.desc_pattern)).length === 2,
  "both are stored: " + JSON.stringify(all.map((r) => r.desc_pattern)));
checkLayout("recurring-after-restart");
checkWordsAndControls("recurring-after-restart");
await snap("recurring-after-restart");
return report();
