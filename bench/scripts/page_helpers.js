// Shared by the window benchmarks' page scripts (put before each): waiting, typing, frames, the
// first setup through the screens and bookings stored through the real commands.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const $ = (s) => document.querySelector(s);
async function waitFor(fn) {
  for (let i = 0; i < 6000; i++) {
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
const call = (cmd, args = {}) => window.__MORVANE__.invoke(cmd, args);

// Sets the database up with `password` and keeps the recovery key; resolves in the frame.
async function setUp(password) {
  fill(await waitFor(() => $("#new-password")), password);
  fill($("#new-password-repeat"), password);
  await frame();
  $("[data-screen=setup] button[type=submit]").click();
  (await waitFor(() => $("[data-screen=recovery-key] input[type=checkbox]"))).click();
  await frame();
  $("[data-screen=recovery-key] button.primary").click();
  await waitFor(() => $("nav [data-tab=notes]"));
}

// `count` bookings of six kinds, twelve a day back from today, on the first account.
async function storeBookings(count) {
  const account = (await call("accounts_list"))[0].id;
  const kinds = [["REWE Markt", "Lebensmittel", 42.17, "out"], ["Miete", "Miete", 850, "out"], ["Gehalt", "Einkommen", 2600, "in"],
    ["Stadtwerke Strom", "Nebenkosten", 64, "out"], ["Kino", "Freizeit", 24.5, "out"], ["Tankstelle", "Auto", 61.3, "out"]];
  const today = new Date();
  const list = Array.from({ length: count }, (_, i) => {
    const [desc, category, amount, type] = kinds[i % kinds.length];
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - Math.floor(i / 12));
    const date = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
    return { date, desc, category, amount: amount + (i % 7), type, account_id: account };
  });
  await call("bulk_insert_tx", { list });
}
