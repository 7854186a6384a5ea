// Opening Transactions with 50,000 transactions stored in the real database: the time from
// choosing the tab to the second animation frame after its first rows are in the page (the
// screen loads its bookings anew each time it opens), median of 9 openings.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const $ = (s) => document.querySelector(s);
async function waitFor(fn) {
  for (let i = 0; i < 3000; i++) {
    const v = fn();
    if (v) return v;
    await sleep(5);
  }
  throw new Error("timed out");
}
function fill(el, value) {
  el.value = value;
  el.dispatchEvent(new Event("input", { bubbles: true }));
}
const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
fill(await waitFor(() => $("#new-password")), "Sicher123");
fill($("#new-password-repeat"), "Sicher123");
await frame();
$("[data-screen=setup] button[type=submit]").click();
(await waitFor(() => $("[data-screen=recovery-key] input[type=checkbox]"))).click();
await frame();
$("[data-screen=recovery-key] button.primary").click();
await waitFor(() => $("nav [data-tab=notes]"));
const call = (cmd, args = {}) => window.__MORVANE__.invoke(cmd, args);
const account = (await call("accounts_list"))[0].id;
const kinds = [["REWE Markt", "Lebensmittel", 42.17, "out"], ["Miete", "Miete", 850, "out"], ["Gehalt", "Einkommen", 2600, "in"],
  ["Stadtwerke Strom", "Nebenkosten", 64, "out"], ["Kino", "Freizeit", 24.5, "out"], ["Tankstelle", "Auto", 61.3, "out"]];
const today = new Date();
const list = Array.from({ length: 50000 }, (_, i) => {
  const [desc, category, amount, type] = kinds[i % kinds.length];
  const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - Math.floor(i / 12));
  const date = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  return { date, desc, category, amount: amount + (i % 7), type, account_id: account };
});
await call("bulk_insert_tx", { list });
const times = [];
for (let i = 0; i < 9; i++) {
  $("nav [data-tab=notes]").click();
  await waitFor(() => $("main[data-screen=notes] h1"));
  await sleep(200);
  const t = performance.now();
  $("nav [data-tab=transactions]").click();
  await waitFor(() => $("main[data-screen=transactions] tbody tr[aria-rowindex]"));
  await frame();
  times.push(performance.now() - t);
}
const rows = document.querySelectorAll("main tbody tr[aria-rowindex]").length;
times.sort((a, b) => a - b);
return { median_ms: times[4], max_ms: times[8], rendered_rows: rows, stored: (await call("get_all_tx")).length };
