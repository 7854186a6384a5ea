// Shared by the tab runs: the command call, months as text, and six months of bookings that
// give every screen something to show (salary, rent, groceries, a subscription, electricity).
const call = (cmd, args = {}) => window.__MORVANE__.invoke(cmd, args);
const isoDate = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
const dayOfMonth = (monthsBack, day) => {
  const now = new Date();
  return isoDate(new Date(now.getFullYear(), now.getMonth() - monthsBack, Math.min(day, 28)));
};
const germanDate = (iso) => iso.split("-").reverse().join(".");

async function seedBookings() {
  const accounts = await call("accounts_list");
  const account = (accounts.find((a) => a.is_default) || accounts[0]).id;
  const list = [];
  const add = (date, desc, category, amount, type) => list.push({ date, desc, category, amount, type, account_id: account });
  for (let m = 6; m >= 0; m--) {
    add(dayOfMonth(m, 1), "Gehalt Muster GmbH", "Gehalt", 2800, "in");
    add(dayOfMonth(m, 3), "Miete Wohnung", "Miete", 950, "out");
    add(dayOfMonth(m, 5), "Netflix Abo", "Freizeit", 12.99, "out");
    add(dayOfMonth(m, 15), "Stadtwerke Strom", "Nebenkosten", 70, "out");
    for (const d of [2, 9, 16, 23]) if (m > 0 || d <= new Date().getDate()) add(dayOfMonth(m, d), "REWE Markt", "Lebensmittel", 55 + d, "out");
  }
  // An expense far above what groceries usually cost, for the unusual bookings.
  add(dayOfMonth(0, 1), "REWE Markt Großeinkauf", "Lebensmittel", 480, "out");
  await call("categories_set_budget", { name: "Lebensmittel", budget: 400 });
  await call("categories_set_budget", { name: "Freizeit", budget: 50 });
  return call("bulk_insert_tx", { list });
}

// Brings the assistant to ready from whatever state the model server is in: started, the model
// downloaded. Returns whether a download was needed.
async function readyAssistant() {
  const start = await waitFor(() => $("[data-action=start-ollama]") || $("[data-action=pull]") || ($("#chat-question") && !$("#chat-question").disabled && "ready"), "the assistant's status", 20000);
  if (start !== "ready" && start.dataset.action === "start-ollama") click(start, "start Ollama");
  const next = await waitFor(() => $("[data-action=pull]") || ($("#chat-question") && !$("#chat-question").disabled && "ready"), "the model state", 30000);
  if (next === "ready") return false;
  click(next, "download the model");
  await waitFor(() => !$("#chat-question").disabled, "the assistant to be ready", 60000);
  return true;
}
