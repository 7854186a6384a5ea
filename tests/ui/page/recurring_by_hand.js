// Recurring payments named as the bank names them, and two added by hand through the dialog, in
// German and in English; detecting again keeps them. The next start finds them (the second script).
await setupDatabase("Sicher123");
await keepRecoveryKey();
await seedBookings();
const main = (await call("accounts_list")).find((a) => a.is_default).id;
await openTab("recurring");
await waitFor(() => $$("[data-table=recurring] tbody tr").length >= 4, "detected payments", 30000);
const names = () => $$("[data-table=recurring] [data-name]").map((td) => td.textContent.trim());
check(["Miete Wohnung", "Gehalt Muster GmbH", "Netflix Abo", "Stadtwerke Strom"].every((n) => names().includes(n)),
  "payments named by their bookings: " + names().join(", "));
check(!names().some((n) => n === n.toLowerCase()), "no payment shown by its lower-cased pattern: " + names().join(", "));
check(/Miete Wohnung/.test($("[data-panel=forecast] .upcoming").textContent), "the forecast names them too");
checkWordsAndControls("recurring");
await snap("recurring");

async function addPayment(fields, picture) {
  click($("[data-action=add-recurring]"), "add a payment");
  await waitFor(() => $("#rec-desc"), "the payment dialog");
  // One after the other: a choice may bring the next field (the days of another interval).
  for (const [id, value] of Object.entries(fields)) {
    fill($("#" + id), value);
    await settle();
  }
  checkLayout(picture);
  checkWordsAndControls(picture);
  await snap(picture);
  $("#rec-form").requestSubmit();
  await waitFor(() => !$("dialog[open]"), "the dialog to close");
}

// German: monthly, last booked on a German date, the next date left to the native side.
const lastSeen = dayOfMonth(1, 15);
await addPayment({ "rec-desc": "Zeitung Tagesblatt", "rec-category": "Abos", "rec-amount": "24,90", "rec-type": "out", "rec-interval": "30",
  "rec-account": String(main), "rec-last": germanDate(lastSeen) }, "recurring-add");
check($$(".notices p").some((p) => /wiederkehrende Zahlung wurde hinzugefügt/.test(p.textContent)), "the addition is told");
await waitFor(() => names().includes("Zeitung Tagesblatt"), "the new payment listed");
const plusDays = (iso, days) => new Date(Date.UTC(...iso.split("-").map((v, i) => Number(v) - (i === 1 ? 1 : 0))) + days * 86400000).toISOString().slice(0, 10);
let stored = (await call("recurrings_get_all")).find((r) => r.desc_pattern === "Zeitung Tagesblatt");
check(stored && stored.category === "Abos" && stored.avg_amount === 24.9 && stored.type === "out" && stored.interval_days === 30 &&
  stored.last_seen === lastSeen && stored.next_expected === plusDays(lastSeen, 30) && stored.confidence === 1 && stored.active &&
  stored.account_id === main && stored.paused_until === null, "stored as entered: " + JSON.stringify(stored));

// Detecting again keeps what was entered by hand.
click($("[data-action=detect]"), "detect again");
await waitFor(() => !$("[data-action=detect]").disabled, "the detection");
await settle();
check(names().includes("Zeitung Tagesblatt"), "the payment entered by hand stays after detecting again");

// English: an income every 45 days, with its next date and a pause, dates in the English form.
await chooseLanguage("en");
await openTab("recurring");
await waitFor(() => names().includes("Zeitung Tagesblatt"), "the list in English");
checkWordsAndControls("recurring-en");
await snap("recurring-en");
const next = dayOfMonth(-2, 5);
const pause = dayOfMonth(-1, 20);
const english = (iso) => iso.split("-").reverse().join("/");
await addPayment({ "rec-desc": "Child benefit", "rec-category": "Family", "rec-amount": "250.00", "rec-type": "in", "rec-interval": "custom",
  "rec-days": "45", "rec-next": english(next), "rec-paused": english(pause) }, "recurring-add-en");
await waitFor(() => names().includes("Child benefit"), "the income listed");
stored = (await call("recurrings_get_all")).find((r) => r.desc_pattern === "Child benefit");
check(stored && stored.type === "in" && stored.avg_amount === 250 && stored.interval_days === 45 && stored.next_expected === next &&
  stored.paused_until === pause && stored.last_seen === new Date().toISOString().slice(0, 10),
  "the income stored as entered, last seen today (UTC): " + JSON.stringify(stored));
await snap("recurring-en-added");
return report();
