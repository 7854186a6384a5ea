// A category keeps the colour it is shown in while others come and go: a template, one added by
// the form, a booking under a new name, another renamed or deleted, a colour picked for another,
// a lock; the next run (category_colours_restart.js) finds the same colours after a restart. The
// table's swatch, the category dialog and the dashboard's charts agree throughout. The table's
// amounts, sums over every booking beside budgets of the month, say so in their heading.
await setupDatabase("Sicher123");
await keepRecoveryKey();
// Three categories known only from their bookings, one added without any.
const today = new Date();
const month = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, "0")}`;
const account = (await call("accounts_list")).find((a) => a.is_default).id;
await call("bulk_insert_tx", { list: [["REWE Markt", "Lebensmittel", 42.17], ["Stadtwerke", "Nebenkosten", 64], ["Kino", "Freizeit", 24.5]]
  .map(([desc, category, amount]) => ({ date: `${month}-01`, desc, category, amount, type: "out", account_id: account })) });
await call("categories_add", { name: "Gesundheit" });

const listRows = () => $$("section[aria-labelledby=cat-list-title] tbody tr");
const rowOf = (name) => listRows().find((r) => r.querySelector("strong").textContent === name);
const swatches = () => new Map(listRows().map((r) => [r.querySelector("strong").textContent,
  getComputedStyle(r.querySelector(".swatch")).backgroundColor]));
// The swatches once the list has been read again after a change: `shown` tells by the list.
async function categoriesShowing(what, shown) {
  await waitFor(() => shown() && !$("main [aria-busy=true]"), what);
  await settle();
  return swatches();
}
const listed = (name) => () => rowOf(name);
// Every category of `earlier` that is still listed has kept its colour.
function checkKept(step, earlier, now, except = []) {
  const moved = [...earlier].filter(([name, color]) => now.has(name) && !except.includes(name) && now.get(name) !== color)
    .map(([name, color]) => `${name} ${color} → ${now.get(name)}`);
  check(moved.length === 0, `${step}: colours moved: ${moved.join(", ")}`);
}
// A picture of the list itself, with no notice over it.
async function snapList(name) {
  await clearNotices();
  $("section[aria-labelledby=cat-list-title]").scrollIntoView();
  await snap(name);
}
// The amount columns' heading names the period they add up, whole, below the column's name.
function checkAmountHeadings(step, names, period) {
  const heads = $$("section[aria-labelledby=cat-list-title] thead th.num");
  const texts = heads.map((th) => th.textContent.replace(/\s+/g, " ").trim());
  check(texts.join(" | ") === names.map((n) => `${n} ${period}`).join(" | "), `${step}: the amounts' headings: ${texts.join(" | ")}`);
  for (const th of heads) {
    const label = [...th.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
    const shown = th.querySelector(".period");
    if (!label || !shown) continue;
    const lineOf = (node) => {
      const range = document.createRange();
      range.selectNodeContents(node);
      return [...range.getClientRects()].filter((r) => r.width > 0);
    };
    const [name, below] = [lineOf(label), lineOf(shown)];
    const cell = th.getBoundingClientRect();
    check(below.length === 1 && below[0].top >= Math.max(...name.map((r) => r.bottom)) - 1 && below[0].right <= cell.right + 1 &&
      below[0].left >= cell.left - 1, `${step}: “${shown.textContent}” on one line of its own below “${label.textContent.trim()}”`);
  }
  checkLayout(step);
  checkWordsAndControls(step);
}
async function editCategory(name) {
  click(rowOf(name).querySelector("button"), "edit " + name);
  return waitFor(() => $("dialog[open] #cat-name"), "the dialog of " + name);
}

await openTab("categories");
const before = await categoriesShowing("the categories", () => listRows().length === 4);
check(before.size === 4 && new Set(before.values()).size === 4, "four categories in four colours: " + JSON.stringify([...before]));
checkAmountHeadings("categories-four", ["Einnahmen", "Ausgaben"], "gesamt");
await snapList("categories-four");

// The template's notice comes once the list holds every category of the template: the list is
// read at the moment the notice appears.
const student = ["Lebensmittel", "Miete", "Studium", "Bücher", "BAföG", "Nebenjob", "Mobilität", "Handy", "Freizeit", "Sonstiges"];
const atTheNotice = whenShown(() => shownNotices().some((n) => n.text === "8 Kategorien angelegt.") &&
  student.filter((name) => !rowOf(name)), "the template's notice");
click(byText("main button", "Student"), "template Student");
const unlisted = await atTheNotice;
check(unlisted.length === 0, "the template's notice came before the list held " + unlisted.join(", "));
const afterTemplate = await categoriesShowing("the template's categories", listed("BAföG"));
checkKept("after the template", before, afterTemplate);
// Twelve categories: every colour of the ring is in use before two share one.
check(new Set(afterTemplate.values()).size === 10, "the template's categories take the colours still free: " + JSON.stringify([...afterTemplate]));
await snapList("categories-template");

fill($("#cat-new-name"), "Apotheke");
await settle();
click($("section[aria-labelledby=cat-new-title] button[type=submit]"), "add category");
const afterForm = await categoriesShowing("the new category", listed("Apotheke"));
checkKept("after one added by the form", afterTemplate, afterForm);

// A booking under a new name, through the transaction dialog.
await openTab("transactions");
click(byText("main button", "+ Transaktion hinzufügen"), "add transaction");
fill(await waitFor(() => $("#tx-desc"), "the transaction dialog"), "dm Drogerie");
fill($("#tx-category"), "Drogerie");
fill($("#tx-amount"), "12,95");
click($("dialog[open] footer button.primary"), "save");
await waitFor(() => !$("dialog[open]"), "the transaction dialog to close");
await openTab("categories");
const afterBooking = await categoriesShowing("the booked category", listed("Drogerie"));
checkKept("after a booking under a new name", afterForm, afterBooking);

// Another renamed (it takes its colour along), another deleted, a colour picked for a third.
fill(await editCategory("Handy"), "Smartphone");
click($("dialog[open] footer button.primary"), "save the new name");
const afterRename = await categoriesShowing("the renamed category", listed("Smartphone"));
check(afterRename.get("Smartphone") === afterBooking.get("Handy"), `the renamed category keeps its colour: ${afterRename.get("Smartphone")}`);
checkKept("after another one renamed", afterBooking, afterRename);
await editCategory("Studium");
click($("dialog[open] .btn.danger"), "delete Studium");
const afterDelete = await categoriesShowing("Studium to go", () => !rowOf("Studium"));
checkKept("after another one deleted", afterRename, afterDelete);
await clearNotices();
await editCategory("Nebenkosten");
check(shownColor($("#cat-color").value) === afterDelete.get("Nebenkosten"), "the dialog starts at the swatch's colour: " + $("#cat-color").value);
fill($("#cat-color"), "#92400e");
await snap("category-dialog-picked");
click($("dialog[open] footer button.primary"), "save the colour");
await waitFor(() => !$("dialog[open]"), "the category dialog to close");
const picked = shownColor("#92400e");
const afterPick = await categoriesShowing("the picked colour in the swatch", () => swatches().get("Nebenkosten") === picked);
checkKept("after a colour picked for another", afterDelete, afterPick, ["Nebenkosten"]);
await snapList("categories-changed");

// The dashboard draws each category in its swatch's colour.
await openTab("dashboard");
const [slices] = await drawnSeries("[aria-labelledby=pie-title]", "the spending chart");
const sliced = slices.labels.map((name, i) => [name, shownColor(slices.colors[i])]);
check(sliced.length === 4 && sliced.every(([name, color]) => color === afterPick.get(name)),
  "the chart's slices in the swatches' colours: " + JSON.stringify(sliced));
await clearNotices();
await snap("dashboard");

click($("button[data-action=lock]"), "lock");
await unlock("Sicher123");
await openTab("categories");
checkKept("after a lock", afterPick, await categoriesShowing("the categories after unlocking", listed("Apotheke")));
await snapList("categories-unlocked");

// The next run compares with what this one showed last, in English.
await chooseLanguage("en");
await openTab("categories");
const english = await categoriesShowing("the categories in English", listed("Apotheke"));
checkKept("in English", afterPick, english);
check(english.size === afterPick.size, `the same categories in English: ${english.size} of ${afterPick.size}`);
checkAmountHeadings("categories-en", ["Income", "Expenses"], "all time");
await snapList("categories-en");
localStorage.setItem("e2e.categoryColours", JSON.stringify([...english]));
return report();
