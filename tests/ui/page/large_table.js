// The transactions table with 100,000 real bookings in the database: only the visible rows are
// in the page, every frame of a scroll through the whole list shows rows where the viewport is,
// and the keyboard scrolls it to the end and back, losing no key. How long the frames take is
// printed, not judged.
await setupDatabase("Sicher123");
await keepRecoveryKey();
const account = (await call("accounts_list"))[0].id;
const kinds = [["REWE Markt", "Lebensmittel", 42.17, "out"], ["Miete", "Miete", 850, "out"], ["Gehalt", "Einkommen", 2600, "in"],
  ["Stadtwerke Strom", "Nebenkosten", 64, "out"], ["Kino", "Freizeit", 24.5, "out"], ["Tankstelle", "Auto", 61.3, "out"]];
const today = new Date();
const total = 100000;
for (let from = 0; from < total; from += 20000) {
  const list = [];
  for (let i = from; i < from + 20000; i++) {
    const [desc, category, amount, type] = kinds[i % kinds.length];
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - Math.floor(i / 20));
    const date = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
    list.push({ date, desc: `${desc} ${i}`, category, amount: amount + (i % 7), type, account_id: account });
  }
  await call("bulk_insert_tx", { list });
}
check((await call("get_all_tx")).length === total, "100,000 bookings stored");

await openTab("transactions");
await waitFor(() => $$("main tbody tr[aria-rowindex]").length > 0, "table rows", 60000);
const scroller = $("main .scroller");
const rows = () => $$("main tbody tr[aria-rowindex]");
const table = $("main table");
check(table.getAttribute("aria-rowcount") === String(total + 1), "the table tells all rows: " + table.getAttribute("aria-rowcount"));
check(rows().length > 5 && rows().length < 80, "rows in the page for 100,000: " + rows().length);
check(scroller.scrollHeight >= total * 44, "the list is as tall as all rows: " + scroller.scrollHeight);
check(/100\.000 von 100\.000 Transaktionen/.test($("main").textContent), "the count in the German number form");
await snap("transactions-100k");

// A scroll through the whole list in 300 frames: each frame must show the rows of its position.
const frameTimes = [];
const gaps = [];
const step = (scroller.scrollHeight - scroller.clientHeight) / 300;
let last = performance.now();
for (let f = 1; f <= 300; f++) {
  scroller.scrollTop = Math.round(f * step);
  await new Promise((r) => requestAnimationFrame(r));
  await new Promise((r) => requestAnimationFrame(r));
  const now = performance.now();
  frameTimes.push(now - last);
  last = now;
  const view = scroller.getBoundingClientRect();
  const shown = rows().map((r) => r.getBoundingClientRect());
  const covered = shown.some((b) => b.top <= view.top + 45) && shown.some((b) => b.bottom >= view.bottom - 1);
  if (!covered || rows().length > 80) gaps.push(`frame ${f} at ${scroller.scrollTop}px: ${rows().length} rows`);
}
check(gaps.length === 0, "every frame shows the rows of its position: " + gaps.slice(0, 3).join("; "));
frameTimes.sort((a, b) => a - b);
reported.frames = { median_ms: frameTimes[150], p95_ms: frameTimes[285], max_ms: frameTimes[299] };
const lastRow = rows().at(-1);
check(lastRow && lastRow.getAttribute("aria-rowindex") === String(total + 1), "the last row at the end: " + (lastRow && lastRow.getAttribute("aria-rowindex")));

// Keys scroll it: Home to the top, End to the bottom again, each as far as it says. A key pressed
// right after another (both sent at once, the second while the scroll of the first could still
// run) is not lost: the list stands where the second key takes it from where the first one did.
scroller.focus();
const bottom = () => scroller.scrollHeight - scroller.clientHeight;
const atTop = () => scroller.scrollTop === 0 && rows()[0].getAttribute("aria-rowindex") === "2";
const atEnd = () => samePlace(scroller.scrollTop, bottom()) && rows().at(-1).getAttribute("aria-rowindex") === String(total + 1);
await pressKeys("Home");
await waitFor(atTop, "Home to the first row");
await pressKeys("End");
await waitFor(atEnd, "End to the last row");
await pressKeys("Home");
await waitFor(atTop, "back to the top");
await pressKeys("Page_Down");
const page = await waitFor(() => scroller.scrollTop, "Page Down to move the list");
for (const [from, arrived, keys, to] of [["Home", atTop, "End Page_Up", () => bottom() - page], ["End", atEnd, "Home Page_Down", () => page],
  ["Home", atTop, "Page_Down Page_Down", () => 2 * page], ["Home", atTop, "End Home", () => 0]]) {
  await pressKeys(from);
  await waitFor(arrived, `${from} before ${keys}`);
  await pressKeys(keys);
  await waitFor(() => samePlace(scroller.scrollTop, to()), `${keys} to take the list to ${Math.round(to())}px`);
}

// Filtering and sorting all of them.
fill($("#tx-search"), "Miete 12343");
await waitFor(() => rows().length === 1, "one row for the text filter");
check(/Miete 12343/.test(rows()[0].textContent), "the filtered row");
fill($("#tx-search"), "");
await waitFor(() => rows().length > 5, "all rows again");
click($$("main th button").find((b) => /Betrag/.test(b.textContent)), "sort by amount");
await settle();
check(/2\.60[0-6],00/.test(rows()[0].textContent), "the largest amount first: " + rows()[0].textContent.trim().slice(0, 80));
await snap("transactions-100k-sorted");
return report();
