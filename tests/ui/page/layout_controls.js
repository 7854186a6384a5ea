// Every screen and the dialogs with many fields, at the window's default size or (the run
// "layout_minimum") its smallest, in German and English: no screen scrolls sideways, no control
// cuts its own text, no two controls touch, no word of ordinary length breaks inside its cell,
// every amount has the language's own minus sign, every sidebar entry stays on one line, nothing
// lies under the quick-entry button at rest or scrolled to the end; every date is written in the
// language's one form; the German month field names German months; the backups panel shows its
// folder. A picture of each screen in each language.
await setupDatabase("Sicher123");
await keepRecoveryKey();
await seedBookings();
const mainAccount = (await call("accounts_list")).find((a) => a.is_default);
await call("accounts_update", { account: { ...mainAccount, name: "Haushaltskonto" } });
await call("add_goal", { goal: { name: "Urlaub", target: 1500, current: 300, deadline: dayOfMonth(-8, 1) } });
await call("monthly_budget_set", { month: dayOfMonth(0, 1).slice(0, 7), limitAmount: 1800, notes: "Weihnachten" });
await call("scenarios_save", { name: "Basis", config: JSON.stringify({ months: 12, incomeChange: 0, expenseChange: 0, events: [] }) });
await call("notes_add", { note: { kind: "reminder", title: "Versicherung prüfen", body: "", done: false, due_date: dayOfMonth(-1, 10),
  due_time: "18:30", created_at: "", updated_at: "", remind_minutes: 60 } });
await call("notes_add", { note: { kind: "todo", title: "Kündigung Fitnessstudio", body: "", done: true, created_at: "", updated_at: "",
  remind_minutes: 0 } });
// The payments the bookings show, and one whose name is one long word, as insurances are named.
await call("recurrings_save", { list: await call("recurrings_detect") });
await call("recurrings_add", { recurring: { id: 0, desc_pattern: "Hausratversicherung", category: "Versicherungen", avg_amount: 89.9,
  type: "out", interval_days: 365, last_seen: dayOfMonth(2, 10), next_expected: "", confidence: 1, active: true,
  account_id: mainAccount.id, paused_until: null } });
await call("create_snapshot", { label: "Vor dem Umzug" });
await call("backup_create", { label: "manual" });
const day = (d) => germanDate(dayOfMonth(0, d));
const statement = await writeFile(`${E2E.out}/statement.pdf`, pdfFixtures.textPdf([[
  [[50, "Kontoauszug Girokonto"]],
  [[50, day(4)], [130, "Buchhandlung Seitenweise"], [470, "-23,90"]],
  [[50, day(6)], [130, "Erstattung Krankenkasse"], [470, "120,00"]],
]]));

// The sidebar's entries: each on one line, all of one height, none cut.
function checkSidebar(name) {
  const entries = $$("nav [data-tab]");
  const heights = new Set(entries.map((e) => Math.round(e.getBoundingClientRect().height)));
  check(heights.size === 1, `${name}: the sidebar entries differ in height: ${[...heights].join(", ")}`);
  const cut = entries.filter((e) => e.scrollWidth > e.clientWidth).map((e) => e.textContent.trim());
  check(cut.length === 0, `${name}: sidebar entries do not fit: ${cut.join(", ")}`);
}

// The screens that list dated things: bookings, payments, deadlines, notes, backups and snapshots.
const datedScreens = new Set(["transactions", "import-review", "recurring", "goals", "notes", "settings-data"]);

// Every date field hints the one form in which its language shows a date ("16.12.2026" /
// "16 Dec 2026"), the form it shows once it holds one.
const DATE_HINTS = { de: "TT.MM.JJJJ", en: "D MMM YYYY" };
const DATE_FIELDS = "#tx-filter-from, #tx-filter-to, #tx-date, #goal-deadline, #rec-last, #rec-next, #rec-paused, #note-date, " +
  "[data-table=review] td.date input";
function checkDateHints(name) {
  const hint = DATE_HINTS[document.documentElement.lang];
  const other = $$(DATE_FIELDS).filter((f) => shownOnScreen(f) && f.placeholder !== hint).map((f) => `${describeElement(f)}: ${f.placeholder}`);
  check(other.length === 0, `${name}: date fields hint another form than ${hint}: ${other.join(" | ")}`);
}

async function look(name) {
  checkLayout(name);
  checkDateHints(name);
  checkDateForms(name, datedScreens.has(name.split("-").slice(2).join("-")));
  // Only the screen's own area scrolls; the window with the sidebar stays put.
  const page = document.scrollingElement;
  check(page.scrollHeight <= page.clientHeight, `${name}: the window scrolls (${page.scrollHeight} > ${page.clientHeight})`);
  checkWordsAndControls(name);
  const minus = foreignMinusSigns();
  check(minus.length === 0, `${name}: amounts with another minus sign: ${minus.join(", ")}`);
  // A percentage as the language writes it: "20 %" in German, "20%" in English.
  const percent = document.documentElement.lang === "en" ? /\d\s%/ : /\d%/;
  check(!percent.test(shownText()), `${name}: a percentage in another language's form: ${(shownText().match(/\S*\d\s?%/) || [])[0]}`);
  // English speaks of transactions where German says "Buchung" or "buchen".
  const booking = /\bbook(s|ed|ing|ings)?\b/i;
  if (document.documentElement.lang === "en") check(!booking.test(shownText()), `${name}: “book” in English: ${(shownText().match(/[^.]*\bbook(s|ed|ing|ings)?\b[^.]*/i) || [])[0]}`);
  await checkQuickEntryClear(name);
  await snap(name);
}

async function inDialog(name, open) {
  await open();
  await waitFor(() => $("dialog[open]"), "the dialog " + name);
  await settle();
  await look(name);
  click($("dialog[open] header button"), "close " + name);
  await waitFor(() => !$("dialog[open]"), "the dialog to close");
}

// The English names that German does not share (April, August, September and November it does).
const englishMonths = /\b(January|February|March|May|June|July|October|December|Mar|May|Oct|Dec)\b/;
const shownText = () => document.body.innerText + " " + $$("option").map((o) => o.textContent).join(" ");

// The widest of a year's dates in the language's form, in an element's font.
function widestDate(element) {
  const form = document.documentElement.lang === "en" ? { day: "numeric", month: "short" } : { day: "2-digit", month: "2-digit" };
  const format = new Intl.DateTimeFormat(document.documentElement.lang === "en" ? "en-GB" : "de-DE", { ...form, year: "numeric", timeZone: "UTC" });
  return Array.from({ length: 365 }, (_, i) => format.format(new Date(Date.UTC(2026, 0, 1 + i))))
    .map((text) => ({ text, width: textWidth(text, element) }))
    .reduce((a, b) => (b.width > a.width ? b : a));
}

const size = E2E.scenario === "layout_minimum" ? "minimum" : "default";
await resizeWindow(size);
for (const language of ["de", "en"]) {
  await chooseLanguage(language);
  const at = (screen) => `${language}-${size}-${screen}`;
  checkSidebar(at("sidebar"));

  await openTab("dashboard");
  await waitFor(() => $("[data-tile=income] .value"), "the dashboard");
  for (const view of ["overview", "comparison", "year"]) {
    click($(`#dash-view-${view}`), "dashboard view " + view);
    await drawnCharts("the charts of the dashboard's " + view, `#dash-panel[data-view-panel=${view}]`);
    await settle();
    await look(at("dashboard-" + view));
  }
  click($("#dash-view-overview"), "overview");

  await openTab("transactions");
  await waitFor(() => $("main tbody tr[aria-rowindex]"), "the bookings");
  await look(at("transactions"));
  await inDialog(at("transaction-dialog"), () => click(byText("main button", language === "de" ? "+ Transaktion hinzufügen" : "+ Add Transaction"), "add transaction"));
  await inDialog(at("quick-entry"), async () => {
    click($(".quick"), "the quick-entry button");
    fill(await waitFor(() => $("#quick-line"), "quick entry"), language === "de" ? "12,50 Bäcker" : "12.50 Bakery");
    await waitFor(() => $("[data-screen=quick-entry] .preview"), "the quick entry's preview");
  });
  answerDialog("pick " + statement);
  click($("[data-action=import-pdf]"), "import the statement");
  await reviewReady("the review");
  check($$("[data-table=review] tbody select").some((s) => s.selectedOptions[0]?.textContent === "Haushaltskonto"), "the review offers the account");
  const [date, desc] = ["td.date input", "td.desc input"].map((q) => $(`[data-table=review] tbody tr ${q}`).getBoundingClientRect().width);
  check(date < 120, `${at("import-review")}: the date field is as wide as a date: ${Math.round(date)}px`);
  check(desc > 2 * date, `${at("import-review")}: the description has the room: ${Math.round(desc)}px beside a date of ${Math.round(date)}px`);
  // The date field holds every date of the year as the language writes it, not only this month's.
  const dateField = $("[data-table=review] tbody tr td.date input");
  const room = dateField.clientWidth - parseFloat(getComputedStyle(dateField).paddingLeft) - parseFloat(getComputedStyle(dateField).paddingRight);
  const widest = widestDate(dateField);
  check(widest.width <= room, `${at("import-review")}: the date field is too narrow for ${widest.text}: ${Math.ceil(widest.width)}px in ${Math.round(room)}px`);
  await look(at("import-review"));
  click($("dialog[open] footer .btn:not(.primary)"), "cancel the review");
  await waitFor(() => !$("dialog[open]"), "the review to close");

  await openTab("recurring");
  await waitFor(() => $$("[data-table=recurring] tbody tr").length > 0, "recurring payments", 30000);
  await look(at("recurring"));
  await inDialog(at("recurring-add"), async () => {
    click($("[data-action=add-recurring]"), "add a payment");
    fill(await waitFor(() => $("#rec-interval"), "the payment dialog"), "custom");
  });

  await openTab("goals");
  await waitFor(() => $("[data-goal=Urlaub]"), "the goal");
  await look(at("goals"));
  await inDialog(at("goal-dialog"), () => click($("[data-action=add-goal]"), "new goal"));

  await openTab("analysis");
  await look(at("analysis"));

  await openTab("categories");
  await waitFor(() => $("main tbody tr"), "the categories");
  await look(at("categories"));
  const note = $("#mb-notes");
  check(note.getBoundingClientRect().width >= 10 * parseFloat(getComputedStyle(note).fontSize),
    `${at("categories")}: the monthly budget's note field has room for words: ${Math.round(note.getBoundingClientRect().width)}px`);
  const month = $("#mb-month");
  const monthNames = [...month.options].map((o) => o.textContent);
  if (language === "de") {
    check(monthNames[0] === "Januar" && monthNames[2] === "März" && monthNames[11] === "Dezember", "the month field in German: " + monthNames.join(", "));
    check(!englishMonths.test(shownText()), "no English month on the German categories screen: " + (shownText().match(englishMonths) || [])[0]);
    fill(month, "12");
    fill($("#mb-limit"), "2.000");
    click(byText("main button", "Budget speichern"), "save the December budget");
    const december = `${new Date().getFullYear()}-12`;
    await waitFor(async () => (await call("monthly_budget_list")).some((b) => b.month === december && b.limit === 2000), "the December budget");
    await waitFor(() => $$("section[aria-labelledby=monthly-title] td").some((td) => td.textContent === `Dezember ${new Date().getFullYear()}`),
      "the December budget listed in German");
  } else {
    check(monthNames[11] === "December", "the month field in English: " + monthNames.join(", "));
  }
  await inDialog(at("category-dialog"), () => click($("main tbody .icon"), "edit a category"));

  await openTab("simulator");
  await waitFor(() => $("#sim-months"), "the simulator");
  await drawnCharts("the simulator's chart");
  await look(at("simulator"));

  await openTab("notes");
  await waitFor(() => $("[data-note]"), "the notes");
  await look(at("notes"));
  await inDialog(at("note-dialog"), async () => {
    click($("[data-action=add-note]"), "new entry");
    fill(await waitFor(() => $("#note-kind"), "the note dialog"), "reminder");
  });

  for (const section of ["general", "accounts", "security", "data", "profiles", "log", "updates", "feedback"]) {
    await openSettings(section);
    if (section === "data") {
      await waitFor(() => $("[data-testid=backup-list] tbody tr") && $("section[aria-labelledby=snapshots-title] li"), "the backups and snapshots");
      const folder = await call("backup_dir_path");
      const shown = $("[data-testid=backup-folder]").textContent;
      check(shown === folder && folder.endsWith("com.morvane.app/backups"), `the backups folder is shown: ${shown} (${folder})`);
      const open = byText("button", language === "de" ? "Ordner öffnen" : "Open folder");
      check(open && Math.abs(open.getBoundingClientRect().top - $("[data-testid=backup-folder]").getBoundingClientRect().top) < 30,
        "the folder stands beside the button that opens it");
    }
    await look(at("settings-" + section));
  }

  // The screens before the open application.
  click($("aside [data-action=lock]"), "lock");
  await waitFor(() => $("[data-screen=lock]"), "the lock screen");
  await look(at("lock"));
  click($("[data-screen=lock] .link"), "forgot the password");
  await waitFor(() => $("[data-screen=recover]"), "the recovery screen");
  await look(at("recover"));
  click($("[data-screen=recover] .link"), "back");
  await unlock("Sicher123");
}
await resizeWindow("default");
return report();
