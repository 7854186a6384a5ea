// Recurring payments named as the bank names them, and two added by hand through the dialog, in
// German and in English; detecting again keeps them. The next start finds them (the second script).
// The forecast lists every payment of its window (the rest behind "and N more") and, first, each
// one overdue, once; its lines add up to its figures to the cent, monthly payments keep their day,
// and the table's next date is the forecast's or a passed date marked as overdue, as the forecast
// marks it.
await setupDatabase("Sicher123");
await keepRecoveryKey();
await seedBookings();
const main = (await call("accounts_list")).find((a) => a.is_default).id;
await openTab("recurring");
const names = () => $$("[data-table=recurring] [data-name]").map((td) => td.textContent.trim());
const listsAll = (wanted) => wanted.every((n) => names().includes(n));
// The first visit detects the payments by itself; the list comes once they are saved.
await waitFor(() => listsAll(["Miete Wohnung", "Gehalt Muster GmbH", "Netflix Abo", "Stadtwerke Strom"]),
  "the payments named by their bookings", 30000);
check(!names().some((n) => n === n.toLowerCase()), "no payment shown by its lower-cased pattern: " + names().join(", "));
check(/Miete Wohnung/.test($("[data-panel=forecast] .upcoming").textContent), "the forecast names them too");
checkWordsAndControls("recurring");
await snap("recurring");

const today = isoDate(new Date());
const plusDays = (iso, days) => new Date(Date.UTC(...iso.split("-").map((v, i) => Number(v) - (i === 1 ? 1 : 0))) + days * 86400000).toISOString().slice(0, 10);
const daysInMonth = (iso) => new Date(Date.UTC(Number(iso.slice(0, 4)), Number(iso.slice(5, 7)), 0)).getUTCDate();
// An amount as shown, in cents: "1.360,43 €", "€1,360.43", with a minus sign of either form.
const cents = (text) => (/[-−]/.test(text) ? -1 : 1) * Number(text.replace(/\D/g, ""));
const forecastLines = () => $$("[data-panel=forecast] .upcoming li").map((li) => ({
  date: li.dataset.date, overdue: li.dataset.overdue, type: li.dataset.type, name: li.querySelector("[data-name]").textContent.trim(),
  when: li.querySelector("span").textContent.trim(), cents: cents(li.querySelector(".num").textContent) }));
const forecastDays = () => Number($("[data-panel=forecast] [aria-pressed=true]").textContent.replace(/\D/g, ""));

// The forecast of `days` days, chosen by its button.
async function chooseForecastDays(label, days) {
  click(byText("button", label), `the ${days}-day forecast`);
  await waitFor(() => forecastDays() === days, `the ${days}-day forecast`);
}

// Opens the rest of the forecast and checks that the lines listed and the "N more" make every
// line, and that the lines add up to the figures above them.
async function checkForecast(name) {
  const listed = forecastLines().length;
  const more = $("[data-action=forecast-more]");
  const rest = more ? Number(more.textContent.replace(/\D/g, "")) : 0;
  if (more) {
    click(more, "the rest of the forecast");
    await waitFor(() => !$("[data-action=forecast-more]"), `${name}: the rest of the forecast`);
  }
  const lines = forecastLines();
  check(lines.length === listed + rest && !$("[data-action=forecast-more]"), `${name}: ${listed} lines and ${rest} more, ${lines.length} in all`);
  check(lines.every((l) => l.date >= today && l.date <= plusDays(today, forecastDays())), `${name}: every line within the window`);
  const [income, expenses, net] = $$("[data-panel=forecast] .fc-figures strong").map((e) => cents(e.textContent));
  const sum = (type) => lines.filter((l) => l.type === type).reduce((s, l) => s + l.cents, 0);
  check(sum("in") === income && sum("out") === expenses && income - expenses === net,
    `${name}: the lines add up to the figures: ${sum("in")} in, ${sum("out")} out; shown ${income}, ${expenses}, ${net}`);
  return lines;
}

// Every active payment's next date in the table is its first one in the forecast, or a passed
// date marked as overdue, which the forecast lists once, due today, marked the same.
function checkNextDates(name, overdueText) {
  const lines = forecastLines();
  const end = plusDays(today, forecastDays());
  const overdueRows = [];
  for (const row of $$("[data-table=recurring] tbody tr")) {
    if (row.querySelector("[role=switch]").getAttribute("aria-checked") !== "true") continue;
    const who = row.querySelector("[data-name]").textContent.trim();
    const overdue = row.querySelector("[data-overdue]");
    const first = lines.find((l) => l.name === who && !l.overdue);
    if (overdue) {
      overdueRows.push(who);
      check(overdue.dataset.overdue < today && overdueText.test(overdue.textContent.trim()), `${name}: ${who} is overdue: ${overdue.textContent}`);
      const owed = lines.filter((l) => l.name === who && l.overdue);
      check(owed.length === 1 && owed[0].overdue === overdue.dataset.overdue && owed[0].date === today &&
        owed[0].when === overdue.textContent.trim(), `${name}: ${who} owed once in the forecast: ${JSON.stringify(owed)}`);
      continue;
    }
    const next = row.querySelector("[data-next]").dataset.next;
    check(next >= today, `${name}: ${who}'s next date has not passed: ${next}`);
    if (next <= end) check(first && first.date === next, `${name}: ${who} next on ${next} in the table, on ${first && first.date} in the forecast`);
  }
  const owedLines = lines.filter((l) => l.overdue);
  check(owedLines.every((l) => overdueRows.includes(l.name)), `${name}: the forecast owes only what the table marks overdue: ` +
    owedLines.map((l) => l.name).join(", "));
  check(lines.findIndex((l) => !l.overdue) >= owedLines.length, `${name}: what is owed comes first`);
}
await checkForecast("de, 30 days");
checkNextDates("de, 30 days", /^überfällig seit \d{2}\.\d{2}\.(\d{4})?$/);

// A weekly payment with half cents, one on the month's last day, one ten days overdue, and one
// whose date came during a pause that has ended: the first date after the pause, the 1st of last
// month, passed without a booking.
const byHand = (desc_pattern, avg_amount, interval_days, next_expected, paused_until = null) => call("recurrings_add", { recurring: {
  desc_pattern, category: "Abos", avg_amount, type: "out", interval_days, last_seen: "", next_expected, confidence: 1, active: true,
  account_id: main, paused_until } });
const monthEnd = `${today.slice(0, 8)}${daysInMonth(today)}`;
await byHand("Kaffee Abo", 4.335, 7, plusDays(today, 1));
await byHand("Versicherung Haftpflicht", 20.335, 30, monthEnd);
await byHand("Fitnessstudio", 29.9, 30, plusDays(today, -10));
await byHand("Musikschule", 45, 30, dayOfMonth(2, 1), dayOfMonth(2, 20));
const afterPause = dayOfMonth(1, 1);
await openTab("dashboard");
await openTab("recurring");
await waitFor(() => listsAll(["Kaffee Abo", "Versicherung Haftpflicht", "Fitnessstudio", "Musikschule"]), "the payments made by call");
await chooseForecastDays("90 Tage", 90);
check($("[data-action=forecast-more]"), "more payments in 90 days than the forecast lists at first");
const lines = await checkForecast("de, 90 days");
// The forecast's two columns begin on one line.
const columnTops = new Map();
for (const li of $$("[data-panel=forecast] .upcoming li")) {
  const r = li.getBoundingClientRect();
  if (!columnTops.has(Math.round(r.left))) columnTops.set(Math.round(r.left), Math.round(r.top));
}
check(columnTops.size === 2 && new Set(columnTops.values()).size === 1, "the forecast's columns begin at " + JSON.stringify([...columnTops]));
const of = (who) => lines.filter((l) => l.name === who).map((l) => l.date);
check(of("Kaffee Abo").length === 13, "a weekly payment 13 times in 90 days: " + of("Kaffee Abo").join(", "));
const onDay = (dates, day) => dates.every((d) => Number(d.slice(8)) === Math.min(day, daysInMonth(d)));
check(of("Versicherung Haftpflicht").length === 3 && onDay(of("Versicherung Haftpflicht"), Number(monthEnd.slice(8))),
  "monthly on the month's last day: " + of("Versicherung Haftpflicht").join(", "));
const missed = plusDays(today, -10);
const fitnessLines = lines.filter((l) => l.name === "Fitnessstudio");
const comingDates = fitnessLines.filter((l) => !l.overdue).map((l) => l.date);
check(fitnessLines[0]?.overdue === missed && fitnessLines[0].date === today && fitnessLines.filter((l) => l.overdue).length === 1,
  `an overdue monthly payment is owed today, once: ` + JSON.stringify(fitnessLines[0]));
check(comingDates.length >= 2 && comingDates[0] > today && onDay(comingDates, Number(missed.slice(8))),
  `an overdue monthly payment comes next on its day (${missed}): ` + comingDates.join(", "));
checkNextDates("de, 90 days", /^überfällig seit \d{2}\.\d{2}\.(\d{4})?$/);
const fitness = $$("[data-table=recurring] tbody tr").find((r) => r.querySelector("[data-name]").textContent.trim() === "Fitnessstudio");
check(fitness && fitness.querySelector("[data-overdue]")?.dataset.overdue === missed, "the payment ten days ago is overdue");

// The first date after an ended pause, passed: marked overdue in the table, owed once in the
// forecast, due today; its later dates follow on their day.
function checkOwedAfterPause(name, overdueText) {
  const row = $$("[data-table=recurring] tbody tr").find((r) => r.querySelector("[data-name]").textContent.trim() === "Musikschule");
  const mark = row?.querySelector("[data-overdue]");
  check(mark?.dataset.overdue === afterPause && overdueText.test(mark.textContent.trim()),
    `${name}: the first date after the pause, ${afterPause}, is overdue: ${mark?.dataset.overdue} ${mark?.textContent.trim()}`);
  const owed = forecastLines().filter((l) => l.name === "Musikschule");
  check(owed.filter((l) => l.overdue).length === 1 && owed[0].overdue === afterPause && owed[0].date === today,
    `${name}: owed once, due today, first: ${JSON.stringify(owed[0])}`);
  const later = owed.filter((l) => !l.overdue).map((l) => l.date);
  // A window of 30 days or more holds the next 1st, today's when today is the 1st.
  check(later.length >= 1 && later[0] >= today && later.every((d) => d.endsWith("-01")), `${name}: then on the 1st: ${later.join(", ")}`);
}
checkOwedAfterPause("de, 90 days", /^überfällig seit 01\.\d{2}\.(\d{4})?$/);
checkLayout("recurring-forecast");
await snap("recurring-forecast");
fitness.scrollIntoView({ block: "center" });
await snap("recurring-overdue");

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
await waitForNotice(/wiederkehrende Zahlung wurde hinzugefügt/);
await waitFor(() => names().includes("Zeitung Tagesblatt"), "the new payment listed");
let stored = (await call("recurrings_get_all")).find((r) => r.desc_pattern === "Zeitung Tagesblatt");
check(stored && stored.category === "Abos" && stored.avg_amount === 24.9 && stored.type === "out" && stored.interval_days === 30 &&
  stored.last_seen === lastSeen && stored.next_expected === plusDays(lastSeen, 30) && stored.confidence === 1 && stored.active &&
  stored.account_id === main && stored.paused_until === null, "stored as entered: " + JSON.stringify(stored));

// Detecting again keeps what was entered by hand. The detection is done when it tells how many
// it found (the first, on the first visit, told nothing).
await clearNotices();
click($("[data-action=detect]"), "detect again");
await waitForNotice(/wiederkehrende Zahlungen? erkannt\./);
await waitFor(() => !$("[data-action=detect]").disabled, "the detect button back");
check(listsAll(["Zeitung Tagesblatt", "Musikschule", "Fitnessstudio"]), "the payments entered by hand stay after detecting again: " + names().join(", "));

// English: an income every 45 days, with its next date and a pause, dates in the English form.
await chooseLanguage("en");
await openTab("recurring");
await waitFor(() => names().includes("Zeitung Tagesblatt"), "the list in English");
await checkForecast("en, 30 days");
checkNextDates("en, 30 days", /^overdue since \d{1,2} [A-Z][a-z]{2,3}( \d{4})?$/);
checkOwedAfterPause("en, 30 days", /^overdue since 1 [A-Z][a-z]{2,3}( \d{4})?$/);
checkWordsAndControls("recurring-en");
checkDateForms("recurring-en", true);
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
await chooseForecastDays("90 days", 90);
await checkForecast("en, 90 days");
checkDateForms("recurring-en-forecast", true);
checkNextDates("en, 90 days", /^overdue since \d{1,2} [A-Z][a-z]{2,3}( \d{4})?$/);
await snap("recurring-en-forecast");
const fitnessEn = $$("[data-table=recurring] tbody tr").find((r) => r.querySelector("[data-name]").textContent.trim() === "Fitnessstudio");
check(/^overdue since /.test(fitnessEn.querySelector("[data-overdue]")?.textContent.trim() ?? ""), "the overdue mark in English");
fitnessEn.scrollIntoView({ block: "center" });
check(document.scrollingElement.scrollTop === 0, `the screen scrolls, not the window: ${document.scrollingElement.scrollTop}px`);
await snap("recurring-en-overdue");
return report();
