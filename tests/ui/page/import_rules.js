// Import rules made by the user: a statement is imported, a booking's category changed and
// remembered for future imports (one row by its own box, one with "remember all changes"); the
// next statement with the same payee comes with the category the rule sets and the row marked as
// set by a rule, and booking it counts the rule's use. A statement whose rows are all stored
// already books nothing, and a rule remembered on one of its rows is kept all the same. The
// settings list the rules; a deleted rule is gone. Pictures of the review and of the rules panel
// in German and in English.
await setupDatabase("Sicher123");
await keepRecoveryKey();

const day = (d) => germanDate(dayOfMonth(0, d));
// A statement of one account with its opening and closing balance (they reconcile).
const statement = (bookings, opening) => {
  let balance = opening;
  const rows = [[[50, "Kontoauszug Girokonto"]], [[50, "Alter Kontostand"], [470, money(opening)]]];
  for (const [d, text, amount] of bookings) {
    rows.push([[50, day(d)], [130, text], [470, money(amount)]]);
    balance += amount;
  }
  rows.push([[50, "Neuer Kontostand"], [470, money(balance)]]);
  return pdfFixtures.textPdf([rows]);
};
const money = (v) => (v < 0 ? "-" : "") + Math.abs(v).toFixed(2).replace(".", ",").replace(/\B(?=(\d{3})+(?!\d))/g, ".");

async function importStatement(name, pdf) {
  const path = await writeFile(`${E2E.out}/${name}.pdf`, pdf);
  await openTab("transactions");
  answerDialog("pick " + path);
  click($("[data-action=import-pdf]"), "import " + name);
  await reviewReady("the review of " + name);
}

const reviewRow = (text) => $$("[data-table=review] tbody tr:not(.remember)").find((tr) =>
  tr.querySelector("input[aria-label=Beschreibung], input[aria-label=Description]").value.includes(text));
const categoryOf = (tr) => tr.querySelector("input[aria-label=Kategorie], input[aria-label=Category]");

async function book() {
  click($("[data-action=book]"), "book");
  await waitFor(() => !$("dialog[open]"), "the review to close");
}

// A statement booked before: every row stored, unticked and told so as information, not as an
// error; a rule remembered on one row is kept without booking anything.
async function keepRuleFromStoredRow(name, pdf, text, category, lang) {
  await importStatement(name, pdf);
  const rows = $$("[data-table=review] tbody tr:not(.remember)");
  check(rows.length > 0 && rows.every((tr) => tr.dataset.duplicate === "true" && !tr.querySelector("input[type=checkbox]").checked),
    "every row stored and unticked");
  const note = $("[data-screen=import-review] [role=status]");
  const told = lang === "de" ? /Buchungen sind schon vorhanden und wurden abgewählt/ : /transactions are already stored and were unticked/;
  check(note && told.test(note.textContent), "the note on the stored rows: " + note?.textContent);
  check(!$("[data-screen=import-review] [role=alert]"), "no alert in the review");
  const noteColour = getComputedStyle(note).color;
  check(noteColour !== shownColor("var(--danger)"), "the note is not in the error colour: " + noteColour);
  check(contrast(rgbOf(noteColour), rgbOf(getComputedStyle($("dialog[open]")).backgroundColor)) >= 4.5, "the note is readable");
  check($("[data-action=book]").disabled, "nothing to book");
  fill(categoryOf(reviewRow(text)), category);
  await settle();
  click(reviewRow(text).nextElementSibling.querySelector("input[type=checkbox]"), "remember the stored row's change");
  await settle();
  const keep = $("[data-action=keep-rules]");
  check(keep && !keep.disabled && !$("[data-action=book]"), "the rule can be kept without booking");
  check((lang === "de" ? /^1 Importregel merken$/ : /^Remember 1 import rule$/).test(keep?.textContent.trim()), "the keep button: " + keep?.textContent);
  checkWordsAndControls(`import-review-stored-${lang}`);
  await snap(`import-review-stored-${lang}`);
  const before = (await call("get_all_tx")).length;
  click(keep, "keep the rule");
  await waitFor(() => !$("dialog[open]"), "the review to close");
  const kept = (await call("import_rules_get")).find((r) => r.category === category);
  check(kept && text.startsWith(kept.matchValue) && kept.usedCount === 1, "the rule kept: " + JSON.stringify(kept));
  check((await call("get_all_tx")).length === before, "nothing booked");
}

// The first statement: two rows changed, both remembered, one by its own box and one by "all".
const march = statement([
  [2, "Kartenzahlung REWE Markt 4711", -23.45],
  [3, "Miete Wohnung", -950],
  [5, "Lastschrift Stadtwerke Abschlag", -70],
], 1500);
await importStatement("march", march);
check(/Salden stimmen/.test($("[data-screen=import-review] .summary").textContent), "the balances match");
check(!$("[data-table=review] [data-ruled]"), "no rule set anything yet");
const rewe = reviewRow("REWE");
fill(categoryOf(rewe), "Lebensmittel");
await settle();
const rememberRow = rewe.nextElementSibling;
check(rememberRow && rememberRow.classList.contains("remember"), "a changed row offers to remember it");
click(rememberRow.querySelector("input[type=checkbox]"), "remember the REWE row");
await settle();
check(/Kartenzahlung REWE Markt/.test(rememberRow.querySelector("input:not([type=checkbox])").value), "the match starts with the payee");
fill(categoryOf(reviewRow("Stadtwerke")), "Nebenkosten");
await settle();
click($("[data-action=remember-all]"), "remember all changes");
await settle();
check($$("[data-table=review] tr.remember input[type=checkbox]").every((b) => b.checked), "every change remembered");
check($("[data-action=remember-all]").disabled, "nothing left to remember");
checkWordsAndControls("import-review-remember-de");
await snap("import-review-remember-de");
await book();
let rules = await call("import_rules_get");
check(rules.length === 2 && rules.some((r) => r.category === "Lebensmittel" && r.matchValue === "Kartenzahlung REWE Markt"),
  "two rules made: " + JSON.stringify(rules));

// The next statement: the same payee comes with the rule's category, marked as set by a rule.
const april = statement([[6, "Kartenzahlung REWE Markt 5123", -41.2], [8, "Buchhandlung Seitenweise", -19.9]], 456.55);
await importStatement("april", april);
const ruled = reviewRow("REWE");
check(categoryOf(ruled).value === "Lebensmittel", "the rule set the category: " + categoryOf(ruled).value);
check(ruled.querySelector("[data-ruled]"), "the row is marked as set by a rule");
check(!reviewRow("Buchhandlung").querySelector("[data-ruled]"), "a row no rule matches is not marked");
checkWordsAndControls("import-review-ruled-de");
await snap("import-review-ruled-de");
await book();
rules = await call("import_rules_get");
const reweRule = rules.find((r) => r.category === "Lebensmittel");
check(reweRule && reweRule.usedCount === 2, "booking counted the rule's use: " + JSON.stringify(reweRule));
const booked = await call("get_all_tx");
check(booked.some((t) => t.desc.startsWith("Kartenzahlung REWE Markt 5123") && t.category === "Lebensmittel"), "booked with the rule's category");
await keepRuleFromStoredRow("march-again", march, "Miete Wohnung", "Wohnen", "de");

// The settings list the rules, most used first.
await openSettings("import-rules");
const listed = () => $$("[data-table=import-rules] tbody tr");
await waitFor(() => listed().length === 3, "the three rules in the settings");
check(listed().some((tr) => /Miete Wohnung/.test(tr.textContent) && /Wohnen/.test(tr.textContent)), "the rule kept from a stored row");
check(/Kartenzahlung REWE Markt/.test(listed()[0].textContent) && /Lebensmittel/.test(listed()[0].textContent) && /2/.test(listed()[0].textContent),
  "the most used rule first, with its category and uses: " + listed()[0].textContent);
checkWordsAndControls("import-rules-de");
await snap("import-rules-de");

// The same in English: the review of a changed row and the rules panel.
await chooseLanguage("en");
await importStatement("april-again", april);
fill(categoryOf(reviewRow("Buchhandlung")), "Bücher");
await settle();
click(reviewRow("Buchhandlung").nextElementSibling.querySelector("input[type=checkbox]"), "remember");
await settle();
check(/Remember for future imports/.test($("[data-table=review] tr.remember").textContent), "the offer in English");
// Every row of this statement is stored: the rule can be kept, and nothing booked.
check(/^Review the transactions$/.test($("dialog[open] h2").textContent.trim()) && /^Remember 1 import rule$/.test($("[data-action=keep-rules]")?.textContent.trim()),
  `the review in English: ${$("dialog[open] h2").textContent.trim()}, ${$("dialog[open] footer .primary").textContent.trim()}`);
checkWordsAndControls("import-review-remember-en");
await snap("import-review-remember-en");
click($("dialog[open] footer .btn:not(.primary)"), "cancel the review");
await waitFor(() => !$("dialog[open]"), "the review to close");
check((await call("import_rules_get")).length === 3, "a cancelled review makes no rule");
await keepRuleFromStoredRow("april-once-more", april, "Buchhandlung Seitenweise", "Bücher", "en");
await openSettings("import-rules");
await waitFor(() => listed().length === 4, "the rules in English");
check(listed().some((tr) => /Buchhandlung Seitenweise/.test(tr.textContent) && /Bücher/.test(tr.textContent)), "the rule kept in English");
checkWordsAndControls("import-rules-en");
await snap("import-rules-en");

// Deleting the REWE rule: asked first, then gone from the panel and from the stored rules.
click(listed()[0].querySelector("button"), "delete the REWE rule");
const confirm = await waitFor(() => $("dialog[open] .btn.danger"), "the question before deleting");
checkWordsAndControls("import-rules-delete-en");
await snap("import-rules-delete-en");
click(confirm, "delete");
await waitFor(() => listed().length === 3, "the rule gone from the panel");
rules = await call("import_rules_get");
check(rules.length === 3 && !rules.some((r) => r.category === "Lebensmittel"), "the rule deleted: " + JSON.stringify(rules));
checkWordsAndControls("import-rules-after-delete-en");
await snap("import-rules-after-delete-en");
return report();
