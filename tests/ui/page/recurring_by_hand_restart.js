// The second start: the payments entered by hand are listed, by their names, with what was
// entered.
await unlock("Sicher123");
await openTab("recurring");
await waitFor(() => $$("[data-table=recurring] tbody tr").length > 0, "the payments after the restart", 30000);
const rows = $$("[data-table=recurring] tbody tr");
const row = (name) => rows.find((r) => r.querySelector("[data-name]").textContent.trim() === name);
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
