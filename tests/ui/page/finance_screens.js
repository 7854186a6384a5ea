// Transactions, quick entry, categories, accounts and the exports in the real window against the
// real database; the exports go through the native save dialog to files checked on disk. A
// category has one colour: its swatch in the table, its dialog and the dashboard's charts.
await setupDatabase("Sicher123");
await keepRecoveryKey();
const txList = () => call("get_all_tx");
const budgetOf = async (name) => ((await call("categories_get_budgets")).find((b) => b[0] === name) || [])[1];
const colorOf = async (name) => ((await call("categories_list")).find((c) => c.name === name) || {}).color;
// 2,000 bookings, three a day, a second account for every fifth.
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

// The table renders only what is visible, however long the list.
await openTab("transactions");
await waitFor(() => $$("main tbody tr[aria-rowindex]").length > 0, "table rows");
const rendered = $$("main tbody tr[aria-rowindex]").length;
check(rendered > 5 && rendered < 80, `rows rendered for ${txCount} transactions: ${rendered}`);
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
// The date reads in the German form, and a German date typed in is stored as such.
check(/^\d{2}\.\d{2}\.\d{4}$/.test($("#tx-date").value), "the date in the German form: " + $("#tx-date").value);
fill($("#tx-date"), "3.2.2025");
$("#tx-date").dispatchEvent(new Event("blur"));
await settle();
check($("#tx-date").value === "03.02.2025", "the typed date written out: " + $("#tx-date").value);
fill($("#tx-desc"), "Buchhandlung Müller");
fill($("#tx-category"), "Bücher");
fill($("#tx-amount"), "23,90");
await snap("transaction-dialog");
click($("dialog[open] footer button.primary"), "save");
await waitFor(() => !$("dialog[open]"), "the dialog to close");
const added = (await txList()).find((t) => t.desc === "Buchhandlung Müller");
check(added && added.amount === 23.9 && added.type === "out" && added.account_id === mainAccount && added.date === "2025-02-03",
  "added: " + JSON.stringify(added));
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
await waitFor(() => !$("dialog[open]"), "the goal dialog to close once assigned");
const goalId = (await call("get_all_goals")).find((g) => g.name === "Urlaub").id;
check((await txList()).find((t) => t.desc === "Buchhandlung Müller").goal_id === goalId, "goal assigned");
click($("main tbody button[aria-label^='„Buchhandlung Müller“ löschen']"), "delete");
await waitFor(() => $("dialog[open] .danger"), "the delete question");
await snap("transaction-delete");
click($("dialog[open] .danger"), "confirm delete");
await waitFor(() => !$("dialog[open]"), "the question to close once deleted");
check(!(await txList()).some((t) => t.desc === "Buchhandlung Müller"), "deleted");
fill($("#tx-search"), "");

// Quick entry by the lightning button: income with the category of earlier bookings, typed and
// sent with real keys.
click($(".quick"), "lightning button");
await waitFor(() => document.activeElement === $("#quick-line"), "quick entry to take the focus");
await typeKeys("+2000 Gehalt");
// The earlier bookings come after the dialog opens.
await waitFor(() => /Einkommen/.test($("[data-screen=quick-entry] .preview").textContent), "the category from earlier bookings");
await pressKeys("Return");
await waitFor(() => !$("dialog[open]"), "quick entry to close");
const quick = (await txList()).find((t) => t.desc === "Gehalt" && t.amount === 2000);
check(quick && quick.type === "in" && quick.category === "Einkommen", "quick entry booked: " + JSON.stringify(quick));
// The quick entry's booking is found by the filter, edited and deleted like any other.
fill($("#tx-search"), "Gehalt");
$("#tx-filter-type").value = "in";
$("#tx-filter-type").dispatchEvent(new Event("change", { bubbles: true }));
// Still sorted by amount, descending: once more turns it ascending, the 2,000 € first.
click($$("main th button").find((b) => /Betrag/.test(b.textContent)), "sort by amount, ascending");
await settle();
check($$("main th")[5].getAttribute("aria-sort") === "ascending", "sorted by amount, ascending");
const quickRow = () => $(`main tbody tr[data-tx-id='${quick.id}']`);
check(quickRow() && $$("main tbody tr[aria-rowindex] td.desc").every((td) => /Gehalt/.test(td.textContent)), "the quick entry filtered");
click(quickRow().querySelector("button[aria-label$='bearbeiten']"), "edit the quick entry");
fill(await waitFor(() => $("#tx-amount"), "the edit dialog"), "2100");
click($("dialog[open] footer button.primary"), "save");
await waitFor(() => !$("dialog[open]"), "the dialog to close");
check((await txList()).find((t) => t.id === quick.id).amount === 2100, "the quick entry edited");
click(quickRow().querySelector("button[aria-label$='löschen']"), "delete the quick entry");
click(await waitFor(() => $("dialog[open] .danger"), "the delete question"), "confirm delete");
await waitFor(async () => !(await txList()).some((t) => t.id === quick.id), "the quick entry deleted");
fill($("#tx-search"), "");
$("#tx-filter-type").value = "";
$("#tx-filter-type").dispatchEvent(new Event("change", { bubbles: true }));

// Categories: budget through the edit dialog, a template, a monthly budget.
await openTab("categories");
await waitFor(() => $$("main tbody tr").length > 0, "the category list");
await snap("categories");
const swatches = new Map($$("main tbody tr").filter((r) => r.querySelector(".swatch"))
  .map((r) => [r.querySelector("strong").textContent, getComputedStyle(r.querySelector(".swatch")).backgroundColor]));
check(swatches.size >= 5 && [...swatches.values()].every((c) => !/rgba\(0, 0, 0, 0\)|transparent/.test(c)),
  "every category's swatch shows a colour: " + JSON.stringify([...swatches]));
check(swatches.get("Lebensmittel") === shownColor("#f59e0b"), "a stored colour is the swatch's: " + swatches.get("Lebensmittel"));
click($("main button[aria-label='„Freizeit“ bearbeiten']"), "edit category");
fill(await waitFor(() => $("#cat-budget"), "the category dialog"), "150");
check(shownColor($("#cat-color").value) === swatches.get("Freizeit"),
  `the dialog starts at the swatch's colour: ${$("#cat-color").value}, ${swatches.get("Freizeit")}`);
await snap("category-dialog");
click($("dialog[open] footer button.primary"), "save category");
await waitFor(() => !$("dialog[open]"), "the category dialog to close");
check((await budgetOf("Freizeit")) === 150, "category budget stored");
check((await colorOf("Freizeit")) === "", "a budget alone sets no colour");
// The dashboard draws each category in the colour of its swatch.
await openTab("dashboard");
const [slices] = await drawnSeries("[aria-labelledby=pie-title]", "the spending chart");
const sliced = slices.labels.map((name, i) => [name, shownColor(slices.colors[i])]).filter(([name]) => swatches.has(name));
check(sliced.length >= 3 && sliced.every(([name, color]) => color === swatches.get(name)),
  "the chart's slices in the swatches' colours: " + JSON.stringify(sliced));
const dots = $$("[data-panel=top] tbody tr").map((r) => [r.querySelector("td").textContent.trim(), getComputedStyle(r.querySelector(".dot")).backgroundColor]);
check(dots.length >= 3 && dots.every(([name, color]) => color === swatches.get(name)), "the top categories in the swatches' colours: " + JSON.stringify(dots));
await openTab("categories");
await waitFor(() => $$("main tbody tr").length > 0, "the category list again");
click(byText("main button", "Student"), "template Student");
await waitFor(() => $$("main tbody strong").some((s) => s.textContent === "BAföG"), "the template's categories listed");
fill($("#mb-limit"), "1.800");
click(byText("main button", "Budget speichern"), "monthly budget");
await waitFor(() => $$("main section[aria-labelledby=monthly-title] tbody tr").some((tr) => /1\.800,00/.test(tr.textContent)),
  "the monthly budget's row");
await snap("categories-budgets");

// Accounts in the settings; an export through the save dialog.
await openSettings("accounts");
await waitFor(() => $$("[data-section-panel=accounts] tbody tr").length === 2, "the accounts");
await snap("settings-accounts");
click(byText("button", "Konto hinzufügen"), "add account");
fill(await waitFor(() => $("#acc-name"), "the account dialog"), "Kreditkarte");
await snap("account-dialog");
click($("dialog[open] footer button.primary"), "save account");
await waitFor(() => $$("[data-section-panel=accounts] tbody td").some((td) => /Kreditkarte/.test(td.textContent)), "the new account listed");
await waitFor(() => $$("#account-filter option").some((o) => o.textContent === "Kreditkarte"), "the sidebar filter to know the new account");
// The three exports, each through the save dialog to a file checked on disk.
await openSettings("data");
const exported = {};
for (const [kind, label, notice] of [["csv", "CSV exportieren", /Transaktionen exportiert/], ["json", "JSON exportieren", /Exportiert: /],
  ["xlsx", "Excel (XLSX) exportieren", /Transaktionen exportiert/]]) {
  const path = `${E2E.files}/export.${kind}`;
  answerDialog("pick " + path);
  // Two exports tell the same text: the one before would fold into this one's.
  await clearNotices();
  click(byText("button", label), "export " + kind);
  await waitForNotice(notice);
  const dialog = (await dialogsSeen()).at(-1);
  check(dialog && dialog.kind === "save" && new RegExp(`^Morvane-Export-.*\\.${kind}$`).test(dialog.name) && dialog.title === "Export speichern unter",
    "the save dialog suggested a " + kind + " file: " + JSON.stringify(dialog));
  exported[kind] = await call("read_binary_file", { path });
  if (kind === "csv") await snap("settings-data-exported");
}
const rows = (await txList()).length;
const csv = new TextDecoder().decode(new Uint8Array(exported.csv)).trim().split(/\r?\n/);
check(csv.length === rows + 1, `the CSV holds a header and ${rows} rows: ${csv.length} lines`);
check(csv.some((line) => line.includes("Buchhandlung") === false) && csv.some((line) => /REWE Markt/.test(line)), "the CSV holds the bookings");
const json = JSON.parse(new TextDecoder().decode(new Uint8Array(exported.json)));
const jsonTx = Array.isArray(json) ? json : json.transactions || json.tx || [];
check(jsonTx.length === rows, "the JSON holds every booking: " + jsonTx.length + " of " + rows);
check(String.fromCharCode(...exported.xlsx.slice(0, 2)) === "PK" && exported.xlsx.length > 1000, "the XLSX is a zip archive of " + exported.xlsx.length + " bytes");
return report();
