// Notices as a user meets them, five in a row from real steps: bookings by quick entry on the
// dashboard, the monthly budget saved again and again, a scenario overwritten. At most two are
// shown, the newest on top, in no more than 15 % of the screen column's height; a repeat folds
// into the shown one with its count, each is told in a live region, and they stand in their own
// strip below the screen: nothing a click must reach lies under them, at the default and the
// smallest window size, in both languages. Locking and a change of language clear them. News is
// held while the run reads what stood together; let go at the end, it fades by itself.
holdNews(true);
await setupDatabase("Sicher123");
await keepRecoveryKey();
await seedBookings();
await call("scenarios_save", { name: "Basis", config: JSON.stringify({ months: 12, incomeChange: 0, expenseChange: 0, events: [] }) });

// What the notices take from the screen: their strip, from its top to the column's foot.
function checkNoticesShare(name) {
  const column = $("main").parentElement.getBoundingClientRect();
  const taken = column.bottom - $(".notices").parentElement.getBoundingClientRect().top;
  check(taken <= 0.15 * column.height,
    `${name}: the notices take ${Math.round(taken)}px, ${Math.round((100 * taken) / column.height)}% of the screen column's ${column.height}px`);
}

// Quick entries one after another: the newest two booking notices, the newest on top.
async function checkQuickEntriesInARow(name, lines) {
  await clearNotices();
  for (const line of lines) await quickBook(line);
  const seen = shownNotices();
  const newest = lines.slice(-2).reverse().map((line) => line.split(" ").pop());
  check(seen.length === 2 && seen.every((n, i) => n.text.includes(newest[i]) && n.live),
    `${name}: the newest two of ${lines.length} notices, the newest on top, each in a live region: ${JSON.stringify(seen)}`);
  checkNoticesShare(name);
  return seen;
}

function checkNothingCovered(name) {
  const covered = coveredControls();
  check(covered.length === 0, `${name}: notices lie over ${covered.join(" | ")}`);
  const quick = $(".quick").getBoundingClientRect();
  const hidden = $$(".notices .notice").some((n) => {
    const r = n.getBoundingClientRect();
    return r.right > quick.left && r.left < quick.right && r.bottom > quick.top && r.top < quick.bottom;
  });
  check(!hidden, `${name}: a notice lies over the quick-entry button`);
  // The screen's own area ends where the notices begin.
  const main = $("main").getBoundingClientRect();
  const strip = $(".notices").getBoundingClientRect();
  check(main.bottom <= strip.top + 1, `${name}: the screen reaches under the notices (${main.bottom} > ${strip.top})`);
}

// The dashboard's spending slices: category and colour.
function sliceColors() {
  const [slices] = JSON.parse($("[aria-labelledby=pie-title] .chart[data-series]").dataset.series);
  return slices.labels.map((name, i) => [name, shownColor(slices.colors[i])]);
}

// A booking by quick entry, once its notice is in view.
async function quickBook(line) {
  click($(".quick"), "lightning button");
  await waitFor(() => document.activeElement === $("#quick-line"), "quick entry");
  fill($("#quick-line"), line);
  $("#quick-form").requestSubmit();
  await waitFor(() => !$("dialog[open]"), "quick entry to book " + line);
  await waitForNotice(new RegExp(`: ${line.split(" ").pop()} \\(`));
}

for (const size of ["default", "minimum"]) {
  await resizeWindow(size);

  // Three quick entries in a row, then five: the two newest stay.
  await openTab("dashboard");
  await checkQuickEntriesInARow(`${size} three`, ["12,50 Bäcker", "4,20 Kiosk", "8 Parkhaus"]);
  await checkQuickEntriesInARow(`${size} five`, ["12,50 Bäcker", "4,20 Kiosk", "8 Parkhaus", "23 Tankstelle", "3,10 Bus"]);
  await waitFor(() => $("[data-panel=budgets]") && $("[data-panel=highlights]"), "the budget and highlight panels");
  // The panels the notices used to cover can be read and reached.
  $("[data-panel=highlights]").scrollIntoView({ block: "end" });
  await settle();
  checkNothingCovered(`${size} dashboard`);
  checkWordsAndControls(`${size}-dashboard-notices`);
  await snap(`${size}-dashboard-notices`);
  // The bookings made a category and moved it up the list: the slices still have the colours of
  // the categories table.
  const slices = await waitFor(() => { const s = sliceColors(); return s.some(([name]) => name === "Sonstiges") && s; }, "the new category's slice");

  // The same text five times: one notice with its count.
  await openTab("categories");
  await waitFor(() => $("main tbody .swatch"), "the categories");
  const swatches = new Map($$("main tbody tr").filter((r) => r.querySelector(".swatch"))
    .map((r) => [r.querySelector("strong").textContent, getComputedStyle(r.querySelector(".swatch")).backgroundColor]));
  const apart = slices.filter(([name, color]) => swatches.get(name) !== color);
  check(apart.length === 0, `${size}: slices in other colours than their swatches: ${JSON.stringify(apart)} / ${JSON.stringify([...swatches])}`);
  await clearNotices();
  for (let i = 0; i < 5; i++) {
    fill($("#mb-limit"), String(1500 + i));
    click(byText("main button", "Budget speichern"), "save the monthly budget");
    await waitForNotice("Gespeichert.", { count: i + 1 });
  }
  const seen = shownNotices();
  check(seen.length === 1 && seen[0].text === "Gespeichert." && seen[0].count === 5, `${size}: one notice, counted: ${JSON.stringify(seen)}`);
  check($(".notices .notice .count")?.textContent === "5-mal", "the count is shown: " + $(".notices .notice .count")?.textContent);
  check($(".notices [role=status]").textContent.includes("Gespeichert."), "the repeat is in the live region");
  $("#mb-month").scrollIntoView({ block: "end" });
  await settle();
  checkNothingCovered(`${size} monthly budget`);
  checkWordsAndControls(`${size}-categories-notices`);
  await snap(`${size}-categories-notices`);

  // A scenario overwritten in a row, its row's buttons still free.
  await openTab("simulator");
  await clearNotices();
  const overwrite = () => $$("[data-table=scenarios] button").find((b) => b.textContent.trim() === "Überschreiben");
  for (let i = 0; i < 5; i++) {
    click(await waitFor(overwrite, "the scenario's overwrite button"), "overwrite");
    await waitForNotice("Gespeichert.", { count: i + 1 });
  }
  overwrite().scrollIntoView({ block: "end" });
  await settle();
  checkNothingCovered(`${size} scenarios`);
  checkWordsAndControls(`${size}-simulator-notices`);
  await snap(`${size}-simulator-notices`);
  await clearNotices();
}

// Locking closes the profile: nothing it told stands on the lock screen.
await openSettings("data");
fill($("#backup-label"), "Vor dem Umzug");
$("#backup-label").form.requestSubmit();
await waitForNotice(/^Die Sicherung „.*“ wurde erstellt\.$/);
click($("aside [data-action=lock]"), "lock");
await waitFor(() => $("[data-screen=lock]"), "the lock screen");
check(shownNotices().length === 0, "no notice on the lock screen: " + JSON.stringify(shownNotices()));
await snap("lock-after-notices");
await unlock("Sicher123");

// A notice is told in the language of the interface: a change of language takes the German
// ones away, and what comes next is English.
await quickBook("4,50 Kiosk");
await chooseLanguage("en");
check(shownNotices().length === 0, "no German notice in the English interface: " + JSON.stringify(shownNotices()));
for (const size of ["minimum", "default"]) {
  await resizeWindow(size);
  await openTab("dashboard");
  await checkQuickEntriesInARow(`en ${size} three`, ["12.50 Bakery", "4.20 Kiosk", "8 Parking"]);
  checkNothingCovered(`en ${size} dashboard`);
  await snap(`en-${size}-dashboard-notices`);
}
await openTab("categories");
fill($("#mb-limit"), "1600");
click(byText("main button", "Save budget"), "save the monthly budget in English");
await waitForNotice("Saved.");
await snap("en-categories-notice");
await chooseLanguage("de");
check(shownNotices().length === 0, "no English notice in the German interface: " + JSON.stringify(shownNotices()));

// News fades by itself; the strip then gives its room back to the screen.
holdNews(false);
await quickBook("2 Zeitung");
await waitFor(() => shownNotices().length === 0, "the notice to fade", 10000);
check($(".notices").getBoundingClientRect().height === 0, "no strip without notices");
await resizeWindow("default");
return report();
