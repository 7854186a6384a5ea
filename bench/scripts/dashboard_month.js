// The dashboard's repaint after a month change with 50,000 transactions (answered by the
// finance stand-in of the end-to-end runs until the native finance commands exist): the time
// from choosing the month before to the second animation frame after it, median of 15 changes.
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
return { median_ms: times[7], max_ms: times[14], rows: window.__E2E_TX_COUNT__ };
