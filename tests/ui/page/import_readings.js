// Statements whose text reading does not add up, as office suites lay them out: unsigned debit and
// credit columns with a debit whose text holds an income word, lines that begin with a booking and
// value date pair, and bookings whose date and text stand in one table cell, in a statement of
// German and of English amounts. The text reading of each misses the balances; the import then
// reads the rendered pages and reviews that reading, whose balances match, with the sum of its
// rows on screen. Pictures in English (the language the rules run left) and in German.
await unlock("Sicher123");

const grouped = (v, point, comma) => Math.abs(v).toFixed(2).replace(".", point).replace(/\B(?=(\d{3})+(?!\d))/g, comma);
const money = (v) => (v < 0 ? "-" : "") + grouped(v, ",", ".");
const englishMoney = (v) => (v < 0 ? "-" : "") + grouped(v, ".", ",");
const cents = (v) => Math.round(v * 100);

// rows: the heading rows, then [date, text, amount, shown] bookings between the opening and the
// closing balance, each row as pieces placed where the office suite placed its table cells. A
// booking with `shown` has its date and text in one cell, and the review shows `shown` as its text.
function statement({ heading, opening, closing, bookings, columns }) {
  let balance = cents(opening.amount);
  const rows = [...heading, [[columns.text, opening.label], columns.place(opening.amount)]];
  const shown = [];
  for (const [date, text, amount, oneCell] of bookings) {
    rows.push([...(oneCell ? [[58, `${date} ${text}`]] : [[58, date], [columns.text, text]]), columns.place(amount)]);
    if (oneCell) shown.push(oneCell);
    balance += cents(amount);
  }
  rows.push([[columns.text, closing], columns.place(balance / 100)]);
  return { pdf: pdfFixtures.textPdf([rows]), net: balance - cents(opening.amount), count: bookings.length, shown };
}

const debitCredit = statement({
  heading: [[[57, "Kontoauszug 12/2024 vom 01.12.2024 bis 31.12.2024"]], [[57, "IBAN DE89 3704 0044 0532 0130 00"]], [],
    [[58, "Datum"], [150, "Buchungstext"], [430, "Belastung"], [516, "Gutschrift"]]],
  opening: { label: "Alter Kontostand", amount: 1250 },
  closing: "Neuer Kontostand",
  bookings: [
    ["01.12.2024", "Miete Dezember Wohnungsbau eG", -850],
    ["02.12.2024", "Gehalt Dezember Muster GmbH", 2400],
    ["03.12.2024", "Lastschrift Stadtwerke Abschlag", -70],
    ["09.12.2024", "Kartenzahlung Supermarkt", -123.45],
    ["15.12.2024", "Gutschrift Erstattung Krankenkasse", 45.6],
    ["31.12.2024", "Rechnungsabschluss Sollzinsen", -4.12],
  ],
  // Unsigned amounts, flush right in the debit or the credit column.
  columns: { text: 150, place: (v) => [v < 0 ? 480 : 566, money(Math.abs(v)), "right"] },
});

const datePairs = statement({
  heading: [[[57, "Kontoauszug Nr. 12/2024, 01.12.2024 bis 31.12.2024"]], [[57, "IBAN DE02 1203 0000 0000 2020 51"]], [],
    [[58, "Buchung/Wert"], [166, "Vorgang"], [508, "Betrag EUR"]]],
  opening: { label: "Kontostand am 30.11.2024", amount: 1000 },
  closing: "Kontostand am 31.12.2024",
  bookings: [
    ["02.12./02.12.", "Lastschrift Stadtwerke Abschlag Dezember", -70],
    ["03.12./03.12.", "Miete Dezember Wohnungsbau eG", -850],
    ["05.12./05.12.", "Kartenzahlung Bäckerei Korn 04.12.2024", -4.2],
    ["09.12./09.12.", "Lastschrift Telefon GmbH", -39.99],
    ["13.12./13.12.", "Überweisung Versicherung AG", -112.3],
    ["16.12./16.12.", "Gehalt Dezember Muster GmbH", 2400],
    ["18.12./18.12.", "Kartenzahlung Drogerie", -18.75],
    ["20.12./20.12.", "Dauerauftrag Sparen", -200],
    ["23.12./23.12.", "Gutschrift Erstattung Krankenkasse", 45.6],
    ["30.12./30.12.", "Kartenzahlung Tankstelle", -61.1],
  ],
  // One signed amount column.
  columns: { text: 166, place: (v) => [566, money(v), "right"] },
});

// Unsigned debit and credit columns; a card payment's text ends in what it cost abroad or at the
// till, and one incoming transfer holds no income word.
const dateAndTextColumns = {
  heading: [[[57, "Kontoauszug 10/2024 vom 01.10.2024 bis 31.10.2024"]], [[57, "IBAN DE75 5121 0800 1245 1261 99"]], [],
    [[58, "Datum und Buchungstext"], [430, "Belastung"], [516, "Gutschrift"]]],
  opening: { label: "Alter Kontostand", amount: 1000 },
  closing: "Neuer Kontostand",
};
// The card payment as printed with its date in one cell, what it cost, the text the review shows
// for it, and the statement's amount form.
const oneCellStatement = (printed, amount, shown, format) =>
  statement({
    ...dateAndTextColumns,
    bookings: [
      ["01.10.2024", "Miete Oktober Wohnungsbau eG", -850],
      ["15.10.2024", printed, amount, shown],
      ["16.10.2024", "Überweisung M. Muster", 1500],
      ["31.10.2024", "Rechnungsabschluss Sollzinsen", -4.12],
    ],
    columns: { text: 150, place: (v) => [v < 0 ? 480 : 566, format(Math.abs(v)), "right"] },
  });
const oneCellGerman = oneCellStatement("Kartenzahlung REWE 12,50", -12.5, "Kartenzahlung REWE 12,50", money);
// English amounts, which the native readers convert, in the booking text too.
const oneCellEnglish = oneCellStatement("Kartenzahlung USD 45.00", -41.23, "Kartenzahlung USD 45,00", englishMoney);

const descOf = (tr) => tr.querySelector("input[aria-label=Beschreibung], input[aria-label=Description]").value;
const typeOf = (tr) => tr.querySelector("select[aria-label=Typ], select[aria-label=Type]").value;

async function reviewReconciled(name, { pdf, net, count, shown = [] }, lang) {
  const path = await writeFile(`${E2E.out}/${name}.pdf`, pdf);
  // The fixture shows the case only while the text reading itself does not add up.
  const text = await call("pdf_parse", { path });
  check(text.items.length > 0 && text.saldo !== "ok", `the text reading of ${name} does not add up: ${text.saldo}, ${text.items.length} rows`);
  await openTab("transactions");
  answerDialog("pick " + path);
  click($("[data-action=import-pdf]"), "import " + name);
  await reviewReady("the review of " + name);
  const summary = $("[data-screen=import-review] .summary").textContent;
  check($("[data-screen=import-review] [data-saldo]").dataset.saldo === "ok", `${name}: the balances match: ${summary}`);
  check((lang === "de" ? /Aus dem Seitenlayout/ : /From the page layout/).test(summary), `${name}: read from the layout: ${summary}`);
  const rows = $$("[data-table=review] tbody tr:not(.remember)");
  check(rows.length === count, `${name}: ${count} rows, not ${rows.length}`);
  check(rows.every((tr) => descOf(tr).trim()), `${name}: every row has its text: ${rows.map(descOf).join(" | ")}`);
  for (const text of shown) check(rows.some((tr) => descOf(tr) === text), `${name}: a row reads "${text}": ${rows.map(descOf).join(" | ")}`);
  const sollzinsen = rows.find((tr) => /Sollzinsen/.test(descOf(tr)));
  check(!sollzinsen || typeOf(sollzinsen) === "out", `${name}: the debit interest is an expense`);
  // The footer's sum is the rows' sum; opening balance plus that sum is the closing balance.
  const total = $("dialog[open] footer .total").textContent;
  check(!/[-−]/.test(total) && total.replace(/\D/g, "").endsWith(String(net)), `${name}: the sum ${net / 100} in the footer: ${total}`);
  checkWordsAndControls(`import-reconciled-${name}-${lang}`);
  await snap(`import-reconciled-${name}-${lang}`);
  click($("dialog[open] footer .btn:not(.primary)"), "cancel the review");
  await waitFor(() => !$("dialog[open]"), "the review to close");
}

check(document.documentElement.lang === "en", "the language the rules run left");
const statements = [["debit-credit", debitCredit], ["date-pairs", datePairs], ["one-cell-german", oneCellGerman],
  ["one-cell-english", oneCellEnglish]];
for (const [name, fixture] of statements) await reviewReconciled(name, fixture, "en");
await chooseLanguage("de");
for (const [name, fixture] of statements) await reviewReconciled(name, fixture, "de");
return report();
