// Sets the database up through the screens, locks it, and returns the milliseconds from pressing
// the unlock button to the dashboard's first paint.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const $ = (s) => document.querySelector(s);
async function waitFor(fn) {
  for (let i = 0; i < 600; i++) {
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
(await waitFor(() => $("aside [data-action=lock]"))).click();
fill(await waitFor(() => $("#unlock-password")), "Sicher123");
await frame();
const start = performance.now();
$("[data-screen=lock] button[type=submit]").click();
await waitFor(() => $("main[data-screen=dashboard] h1"));
await frame();
return performance.now() - start;
