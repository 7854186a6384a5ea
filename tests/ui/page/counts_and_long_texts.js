// Counts in the form their number calls for, one item and many, in German and English: the
// bookings of a category and of the month, the months the simulator averages, the recurring
// payments detected. Then a word of 240 letters (a pasted reference) as a note, a booking's
// description, a goal and a category: it breaks inside its box, the buttons beside it stay in
// view, no screen scrolls sideways and every date is in the language's form, at the default and
// the smallest window size.
await setupDatabase("Sicher123");
await keepRecoveryKey();
const account = (await call("accounts_list")).find((a) => a.is_default).id;
const book = (list) => call("bulk_insert_tx", { list: list.map(([date, desc, category, amount, type]) =>
  ({ date, desc, category, amount, type: type || "out", account_id: account })) });
await book([[dayOfMonth(1, 3), "Miete Wohnung", "Miete", 950], [dayOfMonth(0, 1), "Kino", "Freizeit", 12]]);

const categoryCount = (name) => $$("main tbody tr").find((r) => r.querySelector("strong")?.textContent === name)?.querySelector(".small")?.textContent.trim();
const highlightBookings = () => $$("[data-panel=highlights] li").map((li) => li.textContent.trim()).at(-1);
const basedOn = () => $("[aria-labelledby=sim-controls] p.small").textContent.trim();
async function detectedNotice() {
  await clearNotices();
  click($("[data-action=detect]"), "detect again");
  return (await waitForNotice(/ (erkannt|detected)\.$/)).text;
}

async function checkCounts(language, expected) {
  await openTab("categories");
  await waitFor(() => categoryCount("Miete"), "the categories");
  check(categoryCount("Miete") === expected.miete && categoryCount("Freizeit") === expected.freizeit,
    `${language}: bookings of a category: ${categoryCount("Miete")}, ${categoryCount("Freizeit")}`);
  await openTab("dashboard");
  await waitFor(() => $("[data-panel=highlights] li"), "the highlights");
  check(highlightBookings() === expected.month, `${language}: bookings of the month: ${highlightBookings()}`);
  await openTab("simulator");
  await waitFor(() => $("#sim-months"), "the simulator");
  check(basedOn().startsWith(expected.basedOn), `${language}: the months averaged: ${basedOn()}`);
  await snap(`${language}-simulator-${expected.name}`);
  await openTab("recurring");
  // Loaded (adding by hand waits for that) and not detecting by itself, as it does on the first visit.
  await waitFor(() => $("[data-action=add-recurring]")?.disabled === false && !$("[data-action=detect]").disabled, "the recurring screen", 30000);
  const told = await detectedNotice();
  check(told === expected.detected, `${language}: detected payments: ${told}`);
  await snap(`${language}-recurring-${expected.name}`);
}

// One of each: one rent booking before, one cinema booking this month; a second rent booking
// makes one recurring payment.
await book([[dayOfMonth(2, 3), "Miete Wohnung", "Miete", 950]]);
await checkCounts("de", { name: "one", miete: "2 Buchungen", freizeit: "1 Buchung", month: "1 Buchung in diesem Monat",
  basedOn: "Aus deinen letzten 2 Monaten:", detected: "1 wiederkehrende Zahlung erkannt." });
await chooseLanguage("en");
await checkCounts("en", { name: "one", miete: "2 transactions", freizeit: "1 transaction", month: "1 transaction this month",
  basedOn: "From your last 2 months:", detected: "1 recurring payment detected." });

// A single month averaged: the older bookings moved into the current month.
const all = await call("get_all_tx");
const older = all.find((t) => t.date === dayOfMonth(2, 3));
await call("update_tx", { tx: { ...older, date: dayOfMonth(0, 2) } });
await openTab("simulator");
await waitFor(() => $("#sim-months"), "the simulator");
check(basedOn().startsWith("From your last month:"), "en: one month averaged: " + basedOn());
await chooseLanguage("de");
await openTab("simulator");
await waitFor(() => $("#sim-months"), "the simulator");
check(basedOn().startsWith("Aus deinem letzten Monat:"), "de: one month averaged: " + basedOn());
await call("update_tx", { tx: older });

// Many: weekly groceries and a salary over three months.
const many = [];
for (let m = 3; m >= 0; m--) {
  many.push([dayOfMonth(m, 1), "Gehalt Muster GmbH", "Gehalt", 2800, "in"]);
  for (const d of [2, 9, 16, 23]) if (m > 0 || d <= new Date().getDate()) many.push([dayOfMonth(m, d), "REWE Markt", "Freizeit", 40]);
}
await book(many);
const thisMonth = (await call("get_all_tx")).filter((t) => t.date.startsWith(dayOfMonth(0, 1).slice(0, 7))).length;
const freizeit = (await call("get_all_tx")).filter((t) => t.category === "Freizeit").length;
await checkCounts("de", { name: "many", miete: "2 Buchungen", freizeit: `${freizeit} Buchungen`, month: `${thisMonth} Buchungen in diesem Monat`,
  basedOn: "Aus deinen letzten 3 Monaten:", detected: "3 wiederkehrende Zahlungen erkannt." });
await chooseLanguage("en");
await checkCounts("en", { name: "many", miete: "2 transactions", freizeit: `${freizeit} transactions`, month: `${thisMonth} transactions this month`,
  basedOn: "From your last 3 months:", detected: "3 recurring payments detected." });
await chooseLanguage("de");

// A word of 240 letters, entered through each screen's own form.
const word = "RF" + "ZAHLUNGSREFERENZ".repeat(15).slice(0, 238);
check(word.length === 240 && !/\s/.test(word), "a word of 240 letters");
await openTab("notes");
click($("[data-action=add-note]"), "new note");
fill(await waitFor(() => $("#note-title"), "the note dialog"), word);
fill($("#note-body"), "Überweisung mit Referenz " + word + " bitte prüfen");
$("#note-form").requestSubmit();
await waitFor(() => $("[data-note]"), "the note");
await openTab("transactions");
click(byText("main button", "+ Transaktion hinzufügen"), "add a booking");
fill(await waitFor(() => $("#tx-desc"), "the booking dialog"), word);
fill($("#tx-category"), "Sonstiges");
fill($("#tx-amount"), "5.000");
$("#tx-form").requestSubmit();
await waitFor(() => !$("dialog[open]"), "the booking saved");
await openTab("goals");
click($("[data-action=add-goal]"), "new goal");
fill(await waitFor(() => $("#goal-name"), "the goal dialog"), word);
fill($("#goal-target"), "1.000");
fill($("#goal-current"), "100");
fill($("#goal-deadline"), germanDate(dayOfMonth(-6, 1)));
$("#goal-form").requestSubmit();
await waitFor(() => $("[data-goal]"), "the goal");
await openTab("categories");
fill($("#cat-new-name"), word);
await settle();
click($("main button[type=submit][aria-label]"), "add the category");
await waitFor(() => $$("main tbody strong").some((s) => s.textContent === word), "the category");

// Every part of `box` lies inside `outer` (left and right), which lies inside the window.
function inside(name, box, outer) {
  const b = box.getBoundingClientRect();
  const o = outer.getBoundingClientRect();
  check(b.left >= o.left - 1 && b.right <= o.right + 1, `${name}: ${Math.round(b.left)}–${Math.round(b.right)} leaves ${Math.round(o.left)}–${Math.round(o.right)}`);
  check(o.right <= innerWidth, `${name}: its box ends past the window (${Math.round(o.right)} > ${innerWidth})`);
}
// Each screen that shows the word: where it stands once the screen's data came, and its checks.
const shownWord = {
  notes: () => $("[data-note]"),
  transactions: () => $$("main tbody tr[data-tx-id]").find((r) => r.querySelector("td.desc").title === word),
  goals: () => $("[data-goal]"),
  categories: () => $$("main tbody strong").find((s) => s.textContent === word),
  dashboard: () => $$("[data-panel=highlights] li").find((li) => li.textContent.includes(word.slice(0, 40))),
};
const screensWithTheWord = {
  notes: () => {
    const note = $("[data-note]");
    for (const b of note.querySelectorAll("button")) inside("notes: the note's " + b.getAttribute("aria-label").slice(-10), b, note);
    inside("notes: the note", note, $("main"));
  },
  transactions: () => {
    const row = $$("main tbody tr[data-tx-id]").find((r) => r.querySelector("td.desc").title === word);
    const scroller = $("main .scroller");
    check(scroller.scrollWidth <= scroller.clientWidth + 1, `transactions: the table scrolls sideways (${scroller.scrollWidth} > ${scroller.clientWidth})`);
    for (const b of row.querySelectorAll("button")) inside("transactions: the row's " + b.getAttribute("aria-label").slice(-10), b, scroller);
  },
  goals: () => {
    const card = $("[data-goal]");
    for (const b of card.querySelectorAll("header button")) inside("goals: the card's " + b.getAttribute("aria-label").slice(-10), b, card);
    inside("goals: the card", card, $("main"));
  },
  categories: () => {
    const row = $$("main tbody tr").find((r) => r.querySelector("strong")?.textContent === word);
    inside("categories: the row's edit button", row.querySelector("button"), row.closest(".panel"));
  },
  dashboard: () => {
    check(/Größte Ausgabe: RF/.test($("[data-panel=highlights]").textContent), "the long booking is the month's largest expense");
    inside("dashboard: the highlights", $("[data-panel=highlights]"), $("main"));
  },
};
// The screens above that write dates: the note's change, the booking's day, the goal's deadline.
const datedScreens = ["notes", "transactions", "goals"];
for (const size of ["default", "minimum"]) {
  await resizeWindow(size);
  for (const [screen, checks] of Object.entries(screensWithTheWord)) {
    await openTab(screen);
    if (screen === "transactions") {
      fill($("#tx-search"), "ZAHLUNGSREFERENZ");
      await settle();
    }
    // The word in view for the picture.
    (await waitFor(shownWord[screen], "the word on the screen " + screen)).scrollIntoView({ block: "center" });
    await settle();
    checks();
    checkLayout(`${size} ${screen}`);
    checkWordsAndControls(`${size} ${screen}`);
    checkDateForms(`${size} ${screen}`, datedScreens.includes(screen));
    await snap(`${size}-long-word-${screen}`);
  }
}
await chooseLanguage("en");
for (const screen of Object.keys(screensWithTheWord)) {
  await openTab(screen);
  await waitFor(shownWord[screen], "the word on the screen " + screen);
  await settle();
  checkLayout(`en ${screen}`);
  checkWordsAndControls(`en ${screen}`);
  checkDateForms(`en ${screen}`, datedScreens.includes(screen));
  await snap(`en-long-word-${screen}`);
}
await resizeWindow("default");
return report();
