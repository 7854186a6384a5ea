// Transactions, quick entry, categories and accounts in the real window against the real
// database. Where this build lacks the finance commands, fake_finance.js answers them.
await setupDatabase("Sicher123");
await keepRecoveryKey();
window.__E2E_SAVE_DIR__ = E2E.out;
const call = (cmd, args = {}) => window.__MORVANE__.invoke(cmd, args);
const txList = () => call("get_all_tx");
const budgetOf = async (name) => ((await call("categories_get_budgets")).find((b) => b[0] === name) || [])[1];
const colorOf = async (name) => ((await call("categories_list")).find((c) => c.name === name) || {}).color;
// The bookings of the stand-in, made through the real commands when they exist: 2,000 rows,
// three a day, a second account for every fifth.
if ((await txList()).length === 0) {
  await call("accounts_add", { account: { name: "Tagesgeld", bank: "DKB", account_type: "savings", color: "#16a34a" } });
  const accounts = await call("accounts_list");
  const main = accounts.find((a) => a.is_default).id;
  const savings = accounts.find((a) => a.name === "Tagesgeld").id;
  const sample = [["REWE Markt", "Lebensmittel", 42.17, "out"], ["Miete", "Miete", 850, "out"], ["Gehalt", "Einkommen", 2600, "in"],
    ["Stadtwerke Strom", "Nebenkosten", 64, "out"], ["Kino", "Freizeit", 24.5, "out"], ["Bäckerei Schmidt", "Lebensmittel", 6.8, "out"]];
  const today = new Date();
  const list = [];
  for (let i = 0; i < 2000; i++) {
    const [desc, category, amount, type] = sample[i % sample.length];
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - Math.floor(i / 3));
    const date = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
    list.push({ date, desc, category, amount, type, account_id: i % 5 === 4 ? savings : main });
  }
  await call("bulk_insert_tx", { list });
  await call("categories_set_color", { name: "Lebensmittel", color: "#f59e0b" });
  await call("categories_set_budget", { name: "Lebensmittel", budget: 400 });
  await call("add_goal", { goal: { name: "Urlaub", target: 1500, current: 300, deadline: "2025-06-30" } });
  await call("import_rules_upsert", { matchType: "contains", matchValue: "rewe", category: "Lebensmittel" });
}
const mainAccount = (await call("accounts_list")).find((a) => a.is_default).id;
const txCount = (await txList()).length;
check(txCount >= 2000, "bookings to show: " + txCount);
function fakeRows() { return txCount; }

// The table renders only what is visible, however long the list.
await openTab("transactions");
await waitFor(() => $$("main tbody tr[aria-rowindex]").length > 0, "table rows");
const rendered = $$("main tbody tr[aria-rowindex]").length;
check(rendered > 5 && rendered < 80, `rows rendered for ${fakeRows()} transactions: ${rendered}`);
await snap("transactions");
const scroller = $("main .scroller");
scroller.scrollTop = 44 * 1000;
scroller.dispatchEvent(new Event("scroll"));
await settle();
const first = Number($("main tbody tr[aria-rowindex]").getAttribute("aria-rowindex"));
check(first > 900 && first < 1002, "scrolled to row " + first);
scroller.scrollTop = 0;
scroller.dispatchEvent(new Event("scroll"));

// Filter by text and type, sort by amount.
fill($("#tx-search"), "rewe");
await settle();
check($$("main tbody tr[aria-rowindex] td.desc").every((td) => /REWE/.test(td.textContent)), "text filter");
fill($("#tx-search"), "");
$("#tx-filter-type").value = "in";
$("#tx-filter-type").dispatchEvent(new Event("change", { bubbles: true }));
await settle();
check($$("main tbody tr[aria-rowindex] td.income").length > 0 && !$("main tbody td.expense"), "type filter");
click(byText("main th button", "Betrag▼") || $$("main th button").find((b) => /Betrag/.test(b.textContent)), "sort by amount");
await settle();
check($$("main th")[5].getAttribute("aria-sort") === "descending", "sorted by amount, descending");
await snap("transactions-filtered");
$("#tx-filter-type").value = "";
$("#tx-filter-type").dispatchEvent(new Event("change", { bubbles: true }));

// Add through the dialog, then edit and delete the new row.
click(byText("main button", "+ Transaktion hinzufügen"), "add transaction");
await waitFor(() => $("#tx-desc"), "the transaction dialog");
fill($("#tx-desc"), "Buchhandlung Müller");
fill($("#tx-category"), "Bücher");
fill($("#tx-amount"), "23,90");
await snap("transaction-dialog");
click($("dialog[open] footer button.primary"), "save");
await waitFor(() => !$("dialog[open]"), "the dialog to close");
const added = (await txList()).find((t) => t.desc === "Buchhandlung Müller");
check(added && added.amount === 23.9 && added.type === "out" && added.account_id === mainAccount, "added: " + JSON.stringify(added));
fill($("#tx-search"), "Buchhandlung");
await settle();
click($("main tbody button[aria-label^='„Buchhandlung Müller“ bearbeiten']"), "edit");
await waitFor(() => $("#tx-amount"), "the edit dialog");
fill($("#tx-amount"), "25");
click($("dialog[open] footer button.primary"), "save");
await waitFor(() => !$("dialog[open]"), "the dialog to close");
check((await txList()).find((t) => t.desc === "Buchhandlung Müller").amount === 25, "edited");
click($("main tbody button[aria-label^='Sparziel für']"), "assign goal");
const goal = await waitFor(() => $("#goal-choice"), "the goal dialog");
goal.value = String((await call("get_all_goals")).find((g) => g.name === "Urlaub").id);
goal.dispatchEvent(new Event("change", { bubbles: true }));
await snap("transaction-goal");
click($("dialog[open] footer button.primary"), "assign");
await settle();
const goalId = (await call("get_all_goals")).find((g) => g.name === "Urlaub").id;
check((await txList()).find((t) => t.desc === "Buchhandlung Müller").goal_id === goalId, "goal assigned");
click($("main tbody button[aria-label^='„Buchhandlung Müller“ löschen']"), "delete");
await waitFor(() => $("dialog[open] .danger"), "the delete question");
await snap("transaction-delete");
click($("dialog[open] .danger"), "confirm delete");
await settle();
check(!(await txList()).some((t) => t.desc === "Buchhandlung Müller"), "deleted");
fill($("#tx-search"), "");

// Quick entry by the lightning button: income with the category of earlier bookings.
click($(".quick"), "lightning button");
fill(await waitFor(() => $("#quick-line"), "quick entry"), "+2000 Gehalt");
await settle();
check(/Einkommen/.test($("[data-screen=quick-entry] .preview").textContent), "category from earlier bookings");
$("#quick-form").requestSubmit();
await waitFor(() => !$("dialog[open]"), "quick entry to close");
const quick = (await txList()).find((t) => t.desc === "Gehalt" && t.amount === 2000);
check(quick && quick.type === "in" && quick.category === "Einkommen", "quick entry booked: " + JSON.stringify(quick));

// Categories: budget through the edit dialog, a template, a monthly budget.
await openTab("categories");
await waitFor(() => $$("main tbody tr").length > 0, "the category list");
await snap("categories");
click($("main button[aria-label='„Freizeit“ bearbeiten']"), "edit category");
fill(await waitFor(() => $("#cat-budget"), "the category dialog"), "150");
await snap("category-dialog");
click($("dialog[open] footer button.primary"), "save category");
await waitFor(() => !$("dialog[open]"), "the category dialog to close");
check((await budgetOf("Freizeit")) === 150, "category budget stored");
check((await colorOf("Freizeit")) === "", "a budget alone sets no colour");
click(byText("main button", "Student"), "template Student");
await waitFor(async () => (await call("categories_list")).some((c) => c.name === "BAföG"), "the template's categories");
fill($("#mb-limit"), "1.800");
click(byText("main button", "Budget speichern"), "monthly budget");
await waitFor(() => $$("main section[aria-labelledby=monthly-title] tbody tr").length === 1, "the monthly budget row");
await snap("categories-budgets");

// Accounts in the settings; an export through the save dialog.
await openSettings("accounts");
await waitFor(() => $$("[data-section-panel=accounts] tbody tr").length === 2, "the accounts");
await snap("settings-accounts");
click(byText("button", "Konto hinzufügen"), "add account");
fill(await waitFor(() => $("#acc-name"), "the account dialog"), "Kreditkarte");
await snap("account-dialog");
click($("dialog[open] footer button.primary"), "save account");
await waitFor(() => $$("[data-section-panel=accounts] tbody tr").length === 3, "three accounts");
await waitFor(() => $$("#account-filter option").some((o) => o.textContent === "Kreditkarte"), "the sidebar filter to know the new account");
await openSettings("data");
click(byText("button", "CSV exportieren"), "export csv");
await waitFor(() => $$("[role=status] p").some((p) => /Transaktionen exportiert/.test(p.textContent)), "the export notice");
check(window.__E2E_SAVE_DIALOG__ && /\.csv$/.test(window.__E2E_SAVE_DIALOG__.defaultPath), "save dialog asked for a csv file");
await snap("settings-data-exported");
return report();
