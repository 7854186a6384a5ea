// The dashboard's repaint after a month change with 50,000 transactions stored in the real
// database: the time from choosing the month before to the second animation frame after it,
// median of 15 changes.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const $ = (s) => document.querySelector(s);
async function waitFor(fn) {
  for (let i = 0; i < 3000; i++) {
    const v = fn();
    if (v) return v;
    await sleep(20);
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
$("nav [data-tab=notes]").click();
await waitFor(() => $("main[data-screen=notes] h1"));
$("nav [data-tab=dashboard]").click();
await waitFor(() => $("[data-tile=income]") && $("[data-panel=unusual]"));
await sleep(500);
const times = [];
for (let i = 0; i < 15; i++) {
  const before = $("#dash-month").value;
  const t = performance.now();
  $("[data-action=prev-month]").click();
  await frame();
  times.push(performance.now() - t);
  if ($("#dash-month").value === before) throw new Error("the month did not change");
}
times.sort((a, b) => a - b);
return { median_ms: times[7], max_ms: times[14], rows: (await call("get_all_tx")).length };
