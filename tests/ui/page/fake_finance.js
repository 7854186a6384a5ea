// Runs before the page's scripts in the finance runs: answers the finance commands and the
// framework's dialog and autostart facilities from memory, while every store command still goes
// to the real native side. It stands in for native commands that this build does not have yet.
(function () {
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.morvane;
  if (!handler) return;
  var count = typeof window.__E2E_TX_COUNT__ === "number" ? window.__E2E_TX_COUNT__ : 2000;
  // When the driver lists the commands this build lacks, only those are answered here.
  var standins = window.__E2E_STANDINS__;
  var accounts = [
    { id: 1, name: "Girokonto", bank: "Sparkasse", account_type: "checking", iban: "DE02120300000000202051", color: "#4f7cff", is_default: true, created_at: "2024-01-01T08:00:00" },
    { id: 2, name: "Tagesgeld", bank: "DKB", account_type: "savings", iban: "", color: "#16a34a", is_default: false, created_at: "2024-01-02T08:00:00" }
  ];
  var goals = [{ id: 1, name: "Urlaub", target: 1500, current: 300, deadline: "2025-06-30", category: null, skip_months: null, goal_type: "save", milestones: null }];
  var cats = { Lebensmittel: { color: "#f59e0b", budget: 400 }, Miete: { color: "#6366f1", budget: null }, Einkommen: { color: "#16a34a", budget: null } };
  var monthly = [];
  var rules = [{ category: "Lebensmittel", descOverride: null, id: 1, matchType: "contains", matchValue: "rewe", usedCount: 4 }];
  var sample = [["REWE Markt", "Lebensmittel", 42.17, "out"], ["Miete", "Miete", 850, "out"], ["Gehalt", "Einkommen", 2600, "in"],
    ["Stadtwerke Strom", "Nebenkosten", 64, "out"], ["Kino", "Freizeit", 24.5, "out"], ["Bäckerei Schmidt", "Lebensmittel", 6.8, "out"]];
  var today = new Date();
  var txs = [];
  for (var i = 0; i < count; i++) {
    var s = sample[i % sample.length];
    var d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - Math.floor(i / 3));
    var iso = d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0");
    txs.push({ id: i + 1, date: iso, desc: s[0], category: s[1], amount: s[2], type: s[3], account_id: i % 5 === 4 ? 2 : 1, goal_id: 0 });
  }
  var nextId = count + 1;
  function stats() {
    var m = {};
    txs.forEach(function (t) {
      var e = m[t.category] || (m[t.category] = { name: t.category, count: 0, total_in: 0, total_out: 0, color: "" });
      e.count++;
      if (t.type === "in") e.total_in += t.amount; else e.total_out += t.amount;
    });
    Object.keys(cats).forEach(function (n) { var e = m[n] || (m[n] = { name: n, count: 0, total_in: 0, total_out: 0, color: "" }); e.color = cats[n].color || ""; });
    return Object.values(m).sort(function (a, b) { return b.count - a.count || (a.name < b.name ? -1 : 1); });
  }
  function cat(n) { return cats[n] || (cats[n] = { color: "", budget: null }); }
  var fake = {
    get_all_tx: function () { return txs.slice().sort(function (a, b) { return a.date < b.date ? 1 : a.date > b.date ? -1 : 0; }); },
    add_tx: function (a) { var t = Object.assign({}, a.tx, { id: nextId++ }); txs.push(t); return t; },
    update_tx: function (a) { var i = txs.findIndex(function (t) { return t.id === a.tx.id; }); if (i < 0) throw "Keine Transaktion mit ID " + a.tx.id + " gefunden."; txs[i] = a.tx; return a.tx; },
    delete_tx: function (a) { txs = txs.filter(function (t) { return t.id !== a.id; }); return null; },
    tx_set_goal: function (a) { txs.forEach(function (t) { if (t.id === a.txId) t.goal_id = a.goalId; }); return null; },
    get_all_goals: function () { return goals; },
    accounts_list: function () { return accounts.slice().sort(function (a, b) { return (b.is_default - a.is_default) || (a.name < b.name ? -1 : 1); }); },
    accounts_add: function (a) { var acc = Object.assign({}, a.account, { id: nextId++, created_at: "2024-05-01T10:00:00" }); accounts.push(acc); return acc; },
    accounts_update: function (a) { accounts = accounts.map(function (x) { return x.id === a.account.id ? a.account : (a.account.is_default ? Object.assign({}, x, { is_default: false }) : x); }); return a.account; },
    accounts_delete: function (a) {
      if (!accounts.some(function (x) { return x.id === a.moveToId; })) throw "Ziel-Konto existiert nicht.";
      txs.forEach(function (t) { if (t.account_id === a.id) t.account_id = a.moveToId; });
      accounts = accounts.filter(function (x) { return x.id !== a.id; }); return null;
    },
    categories_list: stats,
    categories_add: function (a) { if (!a.name.trim()) throw "Name darf nicht leer sein."; cat(a.name.trim()); return null; },
    categories_rename: function (a) { var n = 0; txs.forEach(function (t) { if (t.category === a.oldName) { t.category = a.newName.trim(); n++; } }); cats[a.newName.trim()] = cat(a.oldName); delete cats[a.oldName]; return n; },
    categories_merge: function (a) { if (a.source === a.target) throw "Quelle und Ziel sind identisch."; var n = 0; txs.forEach(function (t) { if (t.category === a.source) { t.category = a.target; n++; } }); delete cats[a.source]; return n; },
    categories_delete: function (a) { var f = a.fallback.trim() ? a.fallback : "Sonstiges"; var n = 0; txs.forEach(function (t) { if (t.category === a.name) { t.category = f; n++; } }); delete cats[a.name]; return n; },
    categories_set_color: function (a) { cat(a.name).color = a.color; return null; },
    categories_set_budget: function (a) { cat(a.name).budget = a.budget === undefined ? null : a.budget; return null; },
    categories_get_budgets: function () { return Object.keys(cats).filter(function (n) { return cats[n].budget !== null; }).map(function (n) { return [n, cats[n].budget]; }); },
    monthly_budget_list: function () { return monthly.slice().sort(function (a, b) { return a.month < b.month ? 1 : -1; }); },
    monthly_budget_set: function (a) { monthly = monthly.filter(function (m) { return m.month !== a.month; }); monthly.push({ limit: a.limitAmount, month: a.month, notes: a.notes || "" }); return null; },
    monthly_budget_delete: function (a) { monthly = monthly.filter(function (m) { return m.month !== a.month; }); return null; },
    import_rules_get: function () { return rules; },
    get_all_snapshots: function () { return []; },
    export_csv: function () { return txs.length; },
    export_json: function () { return txs.length + " Transaktionen, " + goals.length + " Ziele, " + stats().length + " Kategorien"; },
    "plugin:dialog|save": function (a) { window.__E2E_SAVE_DIALOG__ = a.options; return (window.__E2E_SAVE_DIR__ || "/tmp") + "/" + a.options.defaultPath; },
    "plugin:autostart|is_enabled": function () { return false; },
    "plugin:autostart|enable": function () { return null; },
    "plugin:autostart|disable": function () { return null; }
  };
  window.__E2E_FAKE__ = { txs: function () { return txs; }, cats: cats };
  var post = handler.postMessage.bind(handler);
  handler.postMessage = function (text) {
    var m;
    try { m = JSON.parse(text); } catch (e) { return post(text); }
    var f = fake[m.cmd];
    if (!f || (standins && m.cmd.indexOf("plugin:") !== 0 && standins.indexOf(m.cmd) < 0)) return post(text);
    Promise.resolve()
      .then(function () { return f(m.args || {}); })
      .then(function (v) { window.__MORVANE__.__settle(m.id, true, v === undefined ? null : v); },
            function (e) { window.__MORVANE__.__settle(m.id, false, String(e)); });
  };
})();
