// Runs before the page's scripts in the tab runs: stands in for the native commands of the
// finance, import, assistant and update families that this build does not have yet. Only the
// names the driver found missing in the native command table (window.__E2E_STANDINS__) are
// answered here; every other call goes to the real native side. The framework's file dialog,
// notification and URL opening are always recorded here: no person is there to click, and the
// test must not open a browser.
(function () {
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.morvane;
  if (!handler) return;
  var standins = window.__E2E_STANDINS__ || [];
  var rec = (window.__E2E_RECORD__ = { notifications: [], opened: [], feedback: [], contexts: [], installs: 0, dialogs: [] });
  var nextId = 1;
  var iso = function (d) { return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0"); };
  var store = function (key, fallback) { try { return JSON.parse(localStorage.getItem("e2e." + key)) || fallback; } catch (e) { return fallback; } };
  var keep = function (key, value) { localStorage.setItem("e2e." + key, JSON.stringify(value)); };
  var native = function (cmd, args) { return window.__MORVANE__.invoke(cmd, args); };
  var emit = function (name, payload) { window.__MORVANE__.__deliver(name, payload); };

  var txs = function () { return native("get_all_tx", {}); };
  var notes = store("notes", []);
  var scenarios = store("scenarios", []);
  var recurrings = store("recurrings", []);
  var chat = store("chat", []);
  var ai = { online: false, modelReady: false };
  var update = { checked: false, downloaded: false };

  // A statement line: "05.03.2024  Text  -12,50" (signed German amount at the end).
  function parseLines(text) {
    var items = [];
    text.split(/\n/).forEach(function (line) {
      var m = /(\d{2})\.(\d{2})\.(\d{4})\s+(.+?)\s+([-+]?\d{1,3}(?:\.\d{3})*,\d{2})\s*$/.exec(line.trim());
      if (!m) return;
      var amount = Number(m[5].replace(/\./g, "").replace(",", "."));
      items.push({ date: m[3] + "-" + m[2] + "-" + m[1], desc: m[4].replace(/\s+/g, " "), amount: Math.abs(amount), type: amount < 0 ? "out" : "in", raw: line });
    });
    return items;
  }
  function result(items) { return { items: items, saldo: items.length ? "ok" : "unknown", skipped: { pending: 0, zero: 0 }, accounts: [], account_key: "" }; }
  // The text of a PDF of the fixtures: one line per text object, its pieces three blanks apart.
  function pdfText(bytes) {
    var s = ""; for (var i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
    var lines = []; var block = /BT([\s\S]*?)ET/g; var b;
    while ((b = block.exec(s))) {
      var pieces = []; var re = /\(((?:\\.|[^\\)])*)\)\s*Tj/g; var m;
      while ((m = re.exec(b[1]))) pieces.push(m[1].replace(/\\(.)/g, "$1"));
      lines.push(pieces.join("   "));
    }
    return lines.join("\n");
  }

  var finance = {
    check_duplicates: function (a) {
      return txs().then(function (list) {
        var seen = {};
        return a.items.map(function (it) {
          var key = it.date + "|" + Math.round(Math.abs(it.amount) * 100) + "|" + it.type + "|" + String(it.desc).slice(0, 30);
          var stored = list.filter(function (t) { return t.date === it.date && Math.abs(t.amount - Math.abs(it.amount)) < 0.01 && t.desc.slice(0, 30) === String(it.desc).slice(0, 30) && (!it.type || t.type === it.type) && (a.accountId == null || t.account_id === a.accountId); }).length;
          seen[key] = seen[key] || 0;
          if (seen[key] < stored) { seen[key]++; return true; }
          return false;
        });
      });
    },
    bulk_insert_tx: function (a) {
      return a.list.reduce(function (p, tx) { return p.then(function (out) { return native("add_tx", { tx: tx }).then(function (t) { out.push(t); return out; }); }); }, Promise.resolve([]));
    },
    import_rules_upsert: function () { return true; },
    monthly_budget_get: function () { return null; },
    add_goal: function (a) { var g = Object.assign({}, a.goal, { id: nextId++ }); return g; },
    update_goal: function (a) { return a.goal; },
    delete_goal: function () { return null; },
    recurrings_get_all: function () { return recurrings; },
    recurrings_detect: function () {
      return txs().then(function (list) {
        var groups = {};
        list.forEach(function (t) { var k = t.type + "|" + t.desc.toLowerCase(); (groups[k] = groups[k] || []).push(t); });
        return Object.keys(groups).filter(function (k) { return groups[k].length >= 3; }).slice(0, 6).map(function (k) {
          var g = groups[k].sort(function (x, y) { return x.date < y.date ? -1 : 1; }); var last = g[g.length - 1];
          var next = new Date(last.date); next.setDate(next.getDate() + 30);
          return { id: 0, desc_pattern: last.desc.toLowerCase(), category: last.category, avg_amount: last.amount, type: last.type, interval_days: 30,
            last_seen: last.date, next_expected: iso(next), confidence: 0.9, active: true, account_id: last.account_id, paused_until: null };
        });
      });
    },
    recurrings_save: function (a) { recurrings = a.list.map(function (r) { return Object.assign({}, r, { id: nextId++ }); }); keep("recurrings", recurrings); return recurrings; },
    recurrings_toggle: function (a) { recurrings.forEach(function (r) { if (r.id === a.id) r.active = a.active; }); keep("recurrings", recurrings); return null; },
    recurrings_update: function (a) { recurrings = recurrings.map(function (r) { return r.id === a.id ? Object.assign({}, a.recurring, { id: a.id }) : r; }); keep("recurrings", recurrings); return null; },
    recurrings_delete: function (a) { recurrings = recurrings.filter(function (r) { return r.id !== a.id; }); keep("recurrings", recurrings); return null; },
    scenarios_list: function () { return scenarios; },
    scenarios_save: function (a) { var s = { id: nextId++, name: a.name, config: a.config, created_at: new Date().toISOString() }; scenarios.unshift(s); keep("scenarios", scenarios); return s; },
    scenarios_update: function (a) { scenarios.forEach(function (s) { if (s.id === a.id) { s.name = a.name; s.config = a.config; } }); keep("scenarios", scenarios); return null; },
    scenarios_delete: function (a) { scenarios = scenarios.filter(function (s) { return s.id !== a.id; }); keep("scenarios", scenarios); return null; },
    notes_list: function (a) { return notes.filter(function (n) { return !a.kind || n.kind === a.kind; }); },
    notes_add: function (a) { var now = new Date().toISOString(); var n = Object.assign({}, a.note, { id: 1000 + notes.length, created_at: now, updated_at: now, remind_dismissed: false }); notes.unshift(n); keep("notes", notes); return n; },
    notes_update: function (a) { var n = Object.assign({}, a.note, { updated_at: new Date().toISOString() }); notes = notes.map(function (x) { return x.id === n.id ? Object.assign({}, n, { kind: x.kind }) : x; }); keep("notes", notes); return n; },
    notes_delete: function (a) { notes = notes.filter(function (n) { return n.id !== a.id; }); keep("notes", notes); return null; },
    notes_toggle_done: function (a) { notes.forEach(function (n) { if (n.id === a.id) n.done = a.done; }); keep("notes", notes); return null; },
    notes_dismiss_reminder: function (a) { notes.forEach(function (n) { if (n.id === a.id) n.remind_dismissed = true; }); keep("notes", notes); return null; },
  };

  var services = {
    pdf_parse: function (a) {
      return native("read_binary_file", { path: a.path }).then(function (bytes) {
        var text = pdfText(bytes);
        var items = /layout/.test(a.path) ? [] : parseLines(text);
        if (!items.length) throw "REGEX_FAILED|" + text;
        return result(items);
      });
    },
    pdf_parse_layout: function (a) {
      var text = a.pages.map(function (p) { return p.rows.map(function (r) { return r.cells.map(function (c) { return c.t; }).join("   "); }).join("\n"); }).join("\n");
      window.__E2E_RECORD__.layoutPages = a.pages;
      return result(parseLines(text));
    },
    pdf_parse_text: function (a) { window.__E2E_RECORD__.ocrText = a.text; return result(parseLines(a.text)); },
    pdf_parse_llm: function (a) { var items = parseLines(a.text); if (!items.length) throw "LLM konnte keine Transaktionen extrahieren."; return result(items); },
    ai_status: function () { return { modelReady: ai.modelReady, online: ai.online }; },
    ollama_start: function () { ai.online = true; return "ok"; },
    ollama_pull_model: function () {
      var steps = [["pulling manifest", 0, 0], ["downloading", 1000000, 4000000], ["downloading", 3000000, 4000000], ["success", 0, 0]];
      return steps.reduce(function (p, s) {
        return p.then(function () { emit("ollama-pull-progress", { completed: s[1], status: s[0], total: s[2] }); return new Promise(function (r) { setTimeout(r, 400); }); });
      }, Promise.resolve()).then(function () { ai.modelReady = true; return "ok"; });
    },
    ai_analyze: function (a) {
      rec.contexts.push(a.context);
      return new Promise(function (r) { setTimeout(r, 200); }).then(function () {
        return "Du hast **viel** für Miete ausgegeben.\n- Tipp eins\n- Tipp zwei\n<img src=x onerror=\"window.__E2E_XSS__=1\"><script>window.__E2E_XSS__=2</script>";
      });
    },
    chat_get_all: function () { return chat.slice().reverse().slice(0, 100); },
    chat_save: function (a) { var e = { id: chat.length + 1, timestamp: new Date().toISOString().replace("Z", "+00:00"), question: a.question, answer: a.answer }; chat.push(e); keep("chat", chat); return e; },
    chat_clear: function () { chat = []; keep("chat", chat); return null; },
    update_check: function (a) {
      rec.updateLang = a.lang;
      var notice = store("updateNotice", null);
      if (notice) return notice;
      update.checked = true;
      return { available: true, download_url: null, latest_version: "1.1.0", mode: "install", release_notes: "Schneller und schöner." };
    },
    update_download: function () {
      if (!update.checked) throw "update_none";
      var chunks = [200000, 400000, 600000, 800000];
      return chunks.reduce(function (p, n) { return p.then(function () { emit("update-progress", { downloaded: n, total: 800000 }); return new Promise(function (r) { setTimeout(r, 250); }); }); }, Promise.resolve())
        .then(function () { update.downloaded = true; return null; });
    },
    update_install: function () { if (!update.downloaded) throw "update_not_downloaded"; rec.installs++; return new Promise(function () {}); },
    api_send_feedback: function (a) { rec.feedback.push(a); return true; },
  };

  var always = {
    "plugin:dialog|open": function (a) { rec.dialogs.push(a.options); return window.__E2E_OPEN_PATH__ || null; },
    "plugin:dialog|save": function (a) { rec.dialogs.push(a.options); return (window.__E2E_SAVE_DIR__ || "/tmp") + "/" + a.options.defaultPath; },
    "plugin:notification|notify": function (a) {
      if (localStorage.getItem("e2e.noNotifications")) throw "the notification service cannot be reached";
      rec.notifications.push(a.options);
      return null;
    },
    open_external_url: function (a) { rec.opened.push(a.url); return null; },
  };

  var post = handler.postMessage.bind(handler);
  handler.postMessage = function (text) {
    var m;
    try { m = JSON.parse(text); } catch (e) { return post(text); }
    var f = always[m.cmd] || (standins.indexOf(m.cmd) >= 0 && (finance[m.cmd] || services[m.cmd]));
    if (!f) return post(text);
    Promise.resolve()
      .then(function () { return f(m.args || {}); })
      .then(function (v) { window.__MORVANE__.__settle(m.id, true, v === undefined ? null : v); },
            function (e) { window.__MORVANE__.__settle(m.id, false, String(e)); });
  };
})();
