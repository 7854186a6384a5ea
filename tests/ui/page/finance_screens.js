// Transactions, quick entry, categories and accounts in the real window. The finance commands are
// answered by fake_finance.js (they are not in this build yet); the database is real.
await setupDatabase("Sicher123");
await keepRecoveryKey();
check(fakeRows() > 0, "the finance stand-in is active");
function fakeRows() { return window.__E2E_FAKE__ ? window.__E2E_FAKE__.txs().length : 0; }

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
const added = fakeRows() && window.__E2E_FAKE__.txs().find((t) => t.desc === "Buchhandlung Müller");
check(added && added.amount === 23.9 && added.type === "out" && added.account_id === 1, "added: " + JSON.stringify(added));
fill($("#tx-search"), "Buchhandlung");
await settle();
click($("main tbody button[aria-label^='„Buchhandlung Müller“ bearbeiten']"), "edit");
await waitFor(() => $("#tx-amount"), "the edit dialog");
fill($("#tx-amount"), "25");
click($("dialog[open] footer button.primary"), "save");
await waitFor(() => !$("dialog[open]"), "the dialog to close");
check(window.__E2E_FAKE__.txs().find((t) => t.desc === "Buchhandlung Müller").amount === 25, "edited");
click($("main tbody button[aria-label^='Sparziel für']"), "assign goal");
const goal = await waitFor(() => $("#goal-choice"), "the goal dialog");
goal.value = "1";
goal.dispatchEvent(new Event("change", { bubbles: true }));
await snap("transaction-goal");
click($("dialog[open] footer button.primary"), "assign");
await settle();
check(window.__E2E_FAKE__.txs().find((t) => t.desc === "Buchhandlung Müller").goal_id === 1, "goal assigned");
click($("main tbody button[aria-label^='„Buchhandlung Müller“ löschen']"), "delete");
await waitFor(() => $("dialog[open] .danger"), "the delete question");
await snap("transaction-delete");
click($("dialog[open] .danger"), "confirm delete");
await settle();
check(!window.__E2E_FAKE__.txs().some((t) => t.desc === "Buchhandlung Müller"), "deleted");
fill($("#tx-search"), "");

// Quick entry by the lightning button: income with the category of earlier bookings.
click($(".quick"), "lightning button");
fill(await waitFor(() => $("#quick-line"), "quick entry"), "+2000 Gehalt");
await settle();
check(/Einkommen/.test($("[data-screen=quick-entry] .preview").textContent), "category from earlier bookings");
$("#quick-form").requestSubmit();
await waitFor(() => !$("dialog[open]"), "quick entry to close");
const quick = window.__E2E_FAKE__.txs().find((t) => t.desc === "Gehalt" && t.amount === 2000);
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
check(window.__E2E_FAKE__.cats.Freizeit && window.__E2E_FAKE__.cats.Freizeit.budget === 150, "category budget stored");
check(window.__E2E_FAKE__.cats.Freizeit.color === "", "a budget alone sets no colour");
click(byText("main button", "Student"), "template Student");
await waitFor(() => window.__E2E_FAKE__.cats["BAföG"], "the template's categories");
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
check($$("#account-filter option").some((o) => o.textContent === "Kreditkarte"), "the sidebar filter knows the new account");
await openSettings("data");
click(byText("button", "CSV exportieren"), "export csv");
await waitFor(() => $$("[role=status] p").some((p) => /Transaktionen exportiert/.test(p.textContent)), "the export notice");
check(window.__E2E_SAVE_DIALOG__ && /\.csv$/.test(window.__E2E_SAVE_DIALOG__.defaultPath), "save dialog asked for a csv file");
await snap("settings-data-exported");
return report();
