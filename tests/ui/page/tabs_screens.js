// Every tab of the second part in the real window, with a picture of each screen: dashboard,
// statement import (text, layout and OCR paths, a duplicate, booking), recurring payments,
// goals, analysis with the assistant, simulator, notes with a reminder, updates and feedback.
// The report is saved and the statements are picked through the native dialogs; the reminder's
// notification reaches the desktop's notification service. Every chart draws its lines within
// their values, in colours that stand out from its background, or says that it has nothing to show.
await setupDatabase("Sicher123");
await keepRecoveryKey();

// What a chart drew stands on its box (Chart.svelte): each series' colours, its line's shape and
// the height of its highest and lowest point.
const seriesOf = (chart) => JSON.parse(chart.dataset.series || "[]");

// The pixels of a line's own colour in the plot: found, and none above its highest point or
// below its lowest (more than the line's and the points' own thickness).
function lineWithinItsValues(chart, s) {
  const canvas = chart.querySelector("canvas");
  const scale = canvas.width / canvas.clientWidth;
  const area = JSON.parse(chart.dataset.area);
  const [r, g, b] = rgbOf(s.colors[0]);
  const x0 = Math.ceil(area.left * scale);
  const y0 = Math.floor(area.top * scale);
  const width = Math.floor(area.right * scale) - x0;
  const height = Math.ceil(area.bottom * scale) - y0;
  const pixels = canvas.getContext("2d").getImageData(x0, y0, width, height).data;
  const room = Math.max(s.radius + 1, s.width / 2) + 1.5;
  let found = 0;
  let outside = null;
  for (let i = 0; i < pixels.length; i += 4) {
    if (pixels[i + 3] !== 255 || pixels[i] !== r || pixels[i + 1] !== g || pixels[i + 2] !== b) continue;
    found++;
    const y = (y0 + Math.floor(i / 4 / width)) / scale;
    if (y < s.top - room || y > s.bottom + room) outside = outside ?? y;
  }
  return { found, outside };
}

async function checkCharts(name) {
  const charts = await drawnCharts("the charts of " + name);
  for (const chart of charts) {
    const label = chart.getAttribute("aria-label");
    const ground = rgbOf(getComputedStyle(chart.closest(".panel")).backgroundColor);
    const lines = seriesOf(chart).filter((s) => s.kind === "line");
    let seen = 0;
    for (const s of seriesOf(chart)) {
      for (const color of new Set(s.colors)) {
        const ratio = contrast(rgbOf(color), ground);
        check(ratio >= 3, `${name}: ${label}: a series in ${color} at ${ratio.toFixed(2)}:1 against the chart's background`);
      }
      if (s.kind !== "line") continue;
      check(s.curve !== "tension", `${name}: ${label}: a line drawn ${s.curve}`);
      // A line drawn under another of the same values shows no pixel of its own.
      const { found, outside } = lineWithinItsValues(chart, s);
      if (found > 20) seen++;
      check(outside === null, `${name}: ${label}: the line in ${s.colors[0]} stays within its points ` +
        `(${Math.round(s.top)} to ${Math.round(s.bottom)}), not at ${outside && Math.round(outside)}`);
    }
    check(lines.length === 0 || seen > 0, `${name}: ${label}: the pixels of its lines are found`);
  }
}

// Before any booking: the dashboard's charts say that there is nothing to show.
await openTab("dashboard");
await waitFor(() => $("[data-tile=income] .value"), "the empty dashboard");
check(!$("main canvas") && $("[aria-labelledby=line-title] [data-chart-empty]")?.textContent === "In den letzten zwölf Monaten gibt es keine Buchungen.",
  "the empty balance trend says so: " + $("[aria-labelledby=line-title]").textContent);
await snap("dashboard-empty");
click($("#dash-view-year"), "year overview");
await waitFor(() => $("[data-table=year]"), "the empty year");
check(!$("main canvas") && $("[data-chart-empty]")?.textContent === `Im Jahr ${new Date().getFullYear()} gibt es keine Buchungen.`,
  "the empty year says so: " + ($("[data-chart-empty]") || $("main")).textContent.slice(0, 80));
await snap("dashboard-year-empty");
const seeded = await seedBookings();
check(seeded.length > 40, "seeded bookings: " + seeded.length);
const thisMonth = dayOfMonth(0, 1).slice(0, 7);

// Dashboard: tiles, month navigation, the three views, the report as a PDF file. It opened
// before the bookings were made; another tab and back loads it anew.
await openTab("notes");
await openTab("dashboard");
await waitFor(() => $("[data-tile=income] .value"), "the tiles");
check(/2\.800,00/.test($("[data-tile=income] .value").textContent), "income tile: " + $("[data-tile=income] .value").textContent);
await waitFor(() => $("[data-panel=unusual] td.expense"), "the unusual booking");
check(/Großeinkauf/.test($("[data-panel=unusual]").textContent), "the large grocery booking is unusual");
check($$("[data-panel=budgets] li[data-state=over]").length > 0, "a budget is over its limit");
checkWordsAndControls("dashboard");
await snap("dashboard");
await checkCharts("dashboard");
click($("[data-action=prev-month]"), "previous month");
await settle();
check($("#dash-month").value !== thisMonth, "moved to the month before");
click($("[data-action=next-month]"), "next month");
await settle();
click($("#dash-view-comparison"), "month comparison");
await waitFor(() => $("[data-table=comparison]"), "the comparison table");
checkWordsAndControls("dashboard-comparison");
await snap("dashboard-comparison");
await checkCharts("dashboard-comparison");
click($("#dash-view-year"), "year overview");
await waitFor(() => $$("[data-table=year] tbody tr").length === 13, "the year table");
checkWordsAndControls("dashboard-year");
await snap("dashboard-year");
await checkCharts("dashboard-year");
click($("#dash-view-overview"), "overview");
answerDialog(`pick ${E2E.files}/Morvane-Monatsbericht-${thisMonth}.pdf`);
click($("[data-action=report]"), "monthly report");
await waitForNotice(/Monatsbericht wurde gespeichert/, { timeout: 30000 });
const reportFile = await call("read_binary_file", { path: `${E2E.files}/Morvane-Monatsbericht-${thisMonth}.pdf` });
check(String.fromCharCode(...reportFile.slice(0, 5)) === "%PDF-", "the report is a PDF");
const reportDialog = (await dialogsSeen()).at(-1);
check(reportDialog && reportDialog.kind === "save" && reportDialog.name === `Morvane-Monatsbericht-${thisMonth}.pdf`,
  "the save dialog suggested the report's name: " + JSON.stringify(reportDialog));

// Import: a text statement with one booking already stored, reviewed and booked.
const day = (d) => germanDate(dayOfMonth(0, d));
const statementRows = [
  [[50, "Kontoauszug Girokonto"]],
  [[50, `${day(3)}`], [130, "Miete Wohnung"], [470, "-950,00"]],
  [[50, `${day(4)}`], [130, "Buchhandlung Seitenweise"], [470, "-23,90"]],
  [[50, `${day(6)}`], [130, "Erstattung Krankenkasse"], [470, "120,00"]],
];
const pdfPath = await writeFile(`${E2E.out}/statement.pdf`, pdfFixtures.textPdf([statementRows]));
await openTab("transactions");
answerDialog("pick " + pdfPath);
click($("[data-action=import-pdf]"), "import PDF");
await reviewReady("the review dialog with its duplicate check");
const dupRows = $$("[data-table=review] tbody tr[data-duplicate=true]");
check(dupRows.length === 1 && dupRows[0].querySelector("input[aria-label=Beschreibung]").value === "Miete Wohnung", "one duplicate marked: " + dupRows.length);
check($("[data-saldo]") !== null, "the balance check is shown");
checkWordsAndControls("import-review");
await snap("import-review");
click($("[data-action=book]"), "book");
await waitFor(() => !$("dialog[open]"), "the review to close");
const afterImport = await call("get_all_tx");
check(afterImport.some((t) => t.desc === "Buchhandlung Seitenweise") && afterImport.filter((t) => t.desc === "Miete Wohnung" && t.date === dayOfMonth(0, 3)).length === 1,
  "booked without the duplicate");
await openTab("dashboard");
await waitFor(() => /120,00|2\.920,00/.test($("[data-tile=income] .value").textContent), "the imported income on the dashboard");

// The layout path: a statement whose text the native parsers do not take.
const layoutPath = await writeFile(`${E2E.out}/statement-layout.pdf`, pdfFixtures.textPdf([statementRows]));
await openTab("transactions");
answerDialog("pick " + layoutPath);
click($("[data-action=import-pdf]"), "import PDF by layout");
await waitFor(() => $("[data-screen=import-review] [data-table=review] tbody tr"), "the layout review", 60000);
// The native parsers read this text already; the layout path takes what they do not.
const via = $("[data-screen=import-review] .summary").textContent;
check(/Seitenlayout|Text des PDF/.test(via), "read by the layout path or the text: " + via);
click($("dialog[open] footer .btn:not(.primary)"), "cancel the review");
await waitFor(() => !$("dialog[open]"), "the dialog to close");

// The OCR path: a scanned statement, only an image.
const scanned = await pdfFixtures.scannedPdf(["Kontoauszug", `${day(7)} Baeckerei Schmidt -6,80`, `${day(8)} Apotheke am Markt -14,20`]);
answerDialog("pick " + (await writeFile(`${E2E.out}/scanned.pdf`, scanned)));
click($("[data-action=import-pdf]"), "import the scanned PDF");
await waitFor(() => $("[data-screen=import-progress]"), "the import progress");
await waitFor(() => /Texterkennung/.test($("[data-screen=import-progress]")?.textContent || ""), "OCR progress", 60000);
checkWordsAndControls("import-ocr-progress");
await snap("import-ocr-progress");
await waitFor(() => $("[data-screen=import-review] [data-table=review] tbody tr") || $("[data-screen=import-model]"), "the OCR result", 180000);
const ocrRows = $$("[data-table=review] input[aria-label=Beschreibung]").map((i) => i.value).join(" | ");
check(/Apotheke/.test(ocrRows), "OCR read the scan: " + ocrRows);
check($("[data-screen=import-review]") && /Texterkennung/.test($("[data-screen=import-review] .summary").textContent), "reviewed from OCR");
click($("dialog[open] footer .btn:not(.primary)"), "cancel");
await waitFor(() => !$("dialog[open]"), "the dialog to close");

// No booking anywhere: the local model is offered.
answerDialog("pick " + (await writeFile(`${E2E.out}/letter.pdf`, pdfFixtures.textPdf([[[[50, "Sehr geehrte Kundin, anbei Ihre Unterlagen."]]]]))));
click($("[data-action=import-pdf]"), "import a PDF without bookings");
await waitFor(() => $("[data-screen=import-model]"), "the offer of the language model", 60000);
checkWordsAndControls("import-model-offer");
await snap("import-model-offer");
click($("dialog[open] footer .btn:not(.primary)"), "decline");
await waitFor(() => !$("dialog[open]"), "the dialog to close");

// Recurring payments: detected on the first visit, a switch, the forecast.
await openTab("recurring");
await waitFor(() => $$("[data-table=recurring] tbody tr").length > 0, "detected payments", 30000);
const firstSwitch = $("[data-table=recurring] [role=switch]");
click(firstSwitch, "switch a payment off");
await waitFor(() => firstSwitch.getAttribute("aria-checked") === "false", "the switch");
click(byText("button", "90 Tage"), "90-day forecast");
await settle();
check($$("[data-panel=forecast] .upcoming li").length >= 3, "forecast lists payments");
checkWordsAndControls("recurring");
await snap("recurring");

// Savings goals: the plus button, progress and the monthly need.
await openTab("goals");
click($("[data-action=add-goal]"), "new goal");
fill(await waitFor(() => $("#goal-name"), "the goal dialog"), "Fahrrad");
fill($("#goal-target"), "2.000");
fill($("#goal-current"), "500");
const deadline = new Date();
deadline.setMonth(deadline.getMonth() + 10);
fill($("#goal-deadline"), isoDate(deadline));
fill($("#goal-milestones"), "25, 50, 75");
checkWordsAndControls("goal-dialog");
await snap("goal-dialog");
$("#goal-form").requestSubmit();
await waitFor(() => $("[data-goal=Fahrrad]"), "the goal card");
check(/^25\s%$/.test($("[data-goal=Fahrrad] .percent").textContent), "progress 25 %: " + $("[data-goal=Fahrrad] .percent").textContent);
check(/pro Monat/.test($("[data-goal=Fahrrad] .need").textContent), "the monthly saving need");
checkWordsAndControls("goals");
await snap("goals");

// Analysis: insights and the assistant (server start, model download with progress, answers).
await call("set_setting", { key: "ai_enabled", value: "true" });
await openTab("analysis");
await waitFor(() => $$("[data-panel=insights] li").length > 0, "insights");
check($("[data-insight='insight.budgetOver']") !== null, "a budget warning");
check($("[data-insight='insight.topCategory']") !== null, "the largest spending category");
click(await waitFor(() => $("[data-action=start-ollama]"), "the start button"), "start Ollama");
const downloading = whenShown(() => $("[data-pull-status=downloading]") && {
  text: $("[data-pull-status=downloading]").textContent.replace(/\s+/g, " ").trim(),
  bar: $("[data-panel=assistant-status] progress")?.value }, "download progress", 60000);
click(await waitFor(() => $("[data-action=pull]"), "the download button", 30000), "download the model");
// The server's status word in the interface's language, with the amounts beside it.
const pullStatus = await downloading;
check(/^Wird heruntergeladen · [\d,]+ [KMG]?B \/ [\d,]+ [KMG]?B$/.test(pullStatus.text), "the download's status in German: " + pullStatus.text);
check(Number(pullStatus.bar) > 0, "progress bar moves: " + pullStatus.bar);
checkWordsAndControls("analysis-download");
await snap("analysis-download");
await waitFor(() => !$("#chat-question").disabled, "the assistant to be ready", 30000);
for (const q of ["Wofür gebe ich am meisten aus?", "Und mehr dazu?"]) {
  fill($("#chat-question"), q);
  $(".ask").requestSubmit();
  await waitFor(() => $$("[data-chat-id]").some((e) => e.querySelector(".q").textContent.includes(q)) && !$("[aria-busy=true]"), "the answer to " + q, 30000);
}
await settle();
const answers = $$("[data-chat-id] .answer");
check(answers.length === 2 && answers[1].querySelector("strong") && answers[1].querySelector("li"), "the answer as markup");
check(!answers.some((a) => a.querySelector("img, script")) && !window.__E2E_XSS__, "nothing of the answer ran");
// What the model server was asked (the recent exchange, the month) is checked by the driver.
checkWordsAndControls("analysis");
await snap("analysis");

// Simulator: horizon, sliders, an event, scenarios saved, renamed, compared and deleted.
await openTab("simulator");
const months = await waitFor(() => $("#sim-months"), "the simulator");
months.value = "24";
months.dispatchEvent(new Event("input", { bubbles: true }));
const income = $("#sim-income");
income.value = "10";
income.dispatchEvent(new Event("input", { bubbles: true }));
fill($("#ev-month"), "3");
fill($("#ev-amount"), "1.500");
fill($("#ev-label"), "Neues Fahrrad");
$(".event-form").requestSubmit();
await settle();
check(/Nach 24 Monaten/.test($("[data-figure=end]").textContent), "24 months projected");
for (const name of ["Basis", "Sparsam"]) {
  click($("[data-action=save-scenario]"), "save scenario");
  fill(await waitFor(() => $("#scenario-name"), "the name dialog"), name);
  $("#scenario-form").requestSubmit();
  await waitFor(() => $$("[data-table=scenarios] tbody tr").some((r) => r.textContent.includes(name)), "scenario " + name);
  if (name === "Basis") {
    const exp = $("#sim-expenses");
    exp.value = "-20";
    exp.dispatchEvent(new Event("input", { bubbles: true }));
  }
}
click($("button[aria-label='„Basis“ umbenennen']"), "rename");
fill(await waitFor(() => $("#scenario-name"), "the rename dialog"), "Basis alt");
$("#scenario-form").requestSubmit();
await waitFor(() => $$("[data-table=scenarios] td").some((td) => td.textContent.startsWith("Basis alt")), "renamed");
for (const box of $$("[data-table=scenarios] input[type=checkbox]")) click(box, "compare");
await settle();
checkWordsAndControls("simulator");
await snap("simulator");
await checkCharts("simulator");
click($("button[aria-label='„Sparsam“ löschen']"), "delete scenario");
click(await waitFor(() => $("dialog[open] .danger"), "the question"), "confirm");
await waitFor(() => $$("[data-table=scenarios] tbody tr").length === 1, "one scenario left");
check((await call("scenarios_list")).length === 1, "stored scenarios");

// Notes: a note, a task ticked off, a reminder that is due and raises a notification.
await openTab("notes");
async function addNote(kind, title, extra = () => {}) {
  click($("[data-action=add-note]"), "new entry");
  const kindSelect = await waitFor(() => $("#note-kind"), "the note dialog");
  kindSelect.value = kind;
  kindSelect.dispatchEvent(new Event("change", { bubbles: true }));
  await settle();
  fill($("#note-title"), title);
  extra();
  if (kind === "reminder") await snap("note-dialog-reminder");
  $("#note-form").requestSubmit();
  await waitFor(() => $(`[data-note='${title}']`), "entry " + title);
}
await addNote("note", "Steuerunterlagen sammeln", () => fill($("#note-body"), "Belege für 2024"));
await addNote("todo", "Kündigung Fitnessstudio");
const past = new Date(Date.now() - 5 * 60000);
await addNote("reminder", "Kfz-Versicherung prüfen", () => {
  fill($("#note-date"), isoDate(past));
  fill($("#note-time"), `${String(past.getHours()).padStart(2, "0")}:${String(past.getMinutes()).padStart(2, "0")}`);
});
click($("[data-note='Kündigung Fitnessstudio'] input[type=checkbox]"), "tick the task");
await waitFor(() => $("[data-note='Kündigung Fitnessstudio']").classList.contains("done"), "the task ticked off");
// Done is drawn through the task's title alone: not through its type nor the gap before the title
// (a line drawn on an element runs through all the text inside it).
{
  const task = $("[data-note='Kündigung Fitnessstudio']");
  const struckBy = (node) => {
    for (let e = node.parentElement; e && e !== task; e = e.parentElement) {
      if (getComputedStyle(e).textDecorationLine.includes("line-through")) return e;
    }
    return null;
  };
  const walker = document.createTreeWalker(task.querySelector(".content > p"), NodeFilter.SHOW_TEXT);
  const texts = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node);
  const title = texts.filter((node) => struckBy(node)).map((node) => node.data).join("");
  check(title === "Kündigung Fitnessstudio" && texts.some((node) => node.data === "Aufgabe"),
    `the done task strikes through its title alone, not: ${JSON.stringify(title)}`);
}
const told = await waitFor(async () => (await notificationsReceived()).find((n) => /Kfz-Versicherung/.test(n.summary)), "the reminder's notification", 20000);
check(told.app_name === "Morvane" && told.desktop_entry === "com.morvane.app", "the notification names the program: " + JSON.stringify(told));
await waitFor(() => /erinnert/.test($("[data-note='Kfz-Versicherung prüfen']").textContent), "the reminder marked as told");
checkWordsAndControls("notes");
await snap("notes");
click($("#note-filter-todo"), "filter tasks");
await settle();
check($$(".notes li").length === 1 && $("[data-kind=todo].done"), "tasks only, ticked");
checkWordsAndControls("notes-tasks");
await snap("notes-tasks");

// Settings: an update found, downloaded with progress, installed; feedback with a picture.
await openSettings("updates");
click($("[data-action=update-check]"), "check for updates");
const updateProgress = whenShown(() => Number($("[data-progress]")?.dataset.progress) > 0, "download progress", 60000);
click(await waitFor(() => $("[data-action=update-download]"), "the update offer", 30000), "download");
await updateProgress;
checkWordsAndControls("settings-update-progress");
await snap("settings-update-progress");
click(await waitFor(() => $("[data-action=update-install]"), "the install button", 30000), "install");
// The recording installer and the language of the check are the driver's to look at.
await waitFor(() => $("[data-action=update-install]")?.disabled, "the install", 30000);
checkWordsAndControls("settings-update");
await snap("settings-update");
await openSettings("feedback");
fill($("#fb-email"), "anna@example.org");
fill($("#fb-subject"), "Lob");
fill($("#fb-message"), "Die Importprüfung gefällt mir.");
// The picture of the window goes along only as the user has seen it: a thumbnail once the box is
// ticked, opened at full size in a dialog; unticked, it is gone.
const withPicture = $("[data-panel=feedback] input[type=checkbox]");
check(!$("[data-action=view-screenshot]"), "no picture before the box is ticked");
const thumbnail = async () => waitFor(() => {
  const img = $("[data-action=view-screenshot] img");
  return img && img.complete && img.naturalWidth > 0 && img;
}, "the picture's thumbnail", 30000);
click(withPicture, "with a screenshot");
let thumb = await thumbnail();
check(thumb.naturalWidth === innerWidth && thumb.naturalHeight === innerHeight && thumb.getBoundingClientRect().width <= 200,
  `a thumbnail of the whole window: ${thumb.naturalWidth}x${thumb.naturalHeight} shown ${Math.round(thumb.getBoundingClientRect().width)}px wide`);
checkWordsAndControls("settings-feedback");
await snap("settings-feedback");
click($("[data-action=view-screenshot]"), "open the picture");
const full = await waitFor(() => {
  const img = $("dialog[open] [data-testid=screenshot-full]");
  return img && img.complete && img.naturalWidth > 0 && img;
}, "the picture at full size");
await settle();
check(full.src === thumb.src && full.getBoundingClientRect().width >= 0.8 * innerWidth,
  `the picture opened as large as the dialog allows: ${Math.round(full.getBoundingClientRect().width)}px of ${innerWidth}`);
await snap("settings-feedback-picture");
click($("dialog[open] header button"), "close the picture");
await waitFor(() => !$("dialog[open]"), "the picture to close");
click(withPicture, "without a screenshot");
await settle();
check(!$("[data-action=view-screenshot]") && !$("[data-action=send-feedback]").disabled, "unticked, no picture is shown or sent");
click(withPicture, "with a screenshot again");
thumb = await thumbnail();
click($("[data-action=send-feedback]"), "send feedback");
await waitForNotice(/Feedback wurde gesendet/, { timeout: 60000 });
// What the maker's service received is checked by the driver.
return report();
