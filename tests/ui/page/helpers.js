// Shared by every scenario: runs in the page as part of the probe's async function, after axe.
// E2E (prepended by the driver) holds { out, theme, run }.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const failures = [];
const screens = [];
const violations = {};

async function waitFor(fn, what, timeout = 20000) {
  const start = Date.now();
  for (;;) {
    let value;
    try {
      value = await fn();
    } catch (e) {
      value = undefined;
    }
    if (value) return value;
    if (Date.now() - start > timeout) throw new Error("timed out waiting for " + what);
    await sleep(50);
  }
}

// Resolves with fn's first truthy value, read now and after every change of the page: a state that
// the next change replaces (a step of a download, a notice with what stood beside it) is seen
// however late the machine lets a polling loop look. fn reads the page only, synchronously.
function whenShown(fn, what, timeout = 20000) {
  return new Promise((resolve, reject) => {
    const observer = new MutationObserver(() => look());
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error("timed out waiting for " + what));
    }, timeout);
    function look() {
      let value;
      try {
        value = fn();
      } catch (e) {
        value = undefined;
      }
      if (!value) return;
      observer.disconnect();
      clearTimeout(timer);
      resolve(value);
    }
    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    look();
  });
}

const $ = (selector) => document.querySelector(selector);
const $$ = (selector) => [...document.querySelectorAll(selector)];
const byText = (selector, text) => $$(selector).find((e) => e.textContent.trim() === text);
const byLabel = (text) => {
  const label = $$("label").find((l) => l.textContent.trim() === text);
  return label && (label.htmlFor ? document.getElementById(label.htmlFor) : label.querySelector("input"));
};

function check(condition, message) {
  if (!condition) failures.push(message);
  return condition;
}

// Typing as the user does: the value, then the input event the bindings listen to.
function fill(element, value) {
  if (!element) throw new Error("no field to fill with " + JSON.stringify(value).slice(0, 3) + "…");
  element.focus();
  element.value = value;
  element.dispatchEvent(new Event("input", { bubbles: true }));
  element.dispatchEvent(new Event("change", { bubbles: true }));
}

function click(element, what) {
  if (!element) throw new Error("nothing to click: " + what);
  if (element.disabled) throw new Error("disabled: " + what);
  element.click();
}

async function settle() {
  await sleep(120);
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
}

// Every visible control must be reachable with the Tab key (inactive tabs of a tab list are
// reached with the arrow keys instead).
// A colour as the page writes it ("rgb(r, g, b)"), whatever form it was given in.
function shownColor(color) {
  const probe = document.createElement("i");
  probe.style.color = color;
  document.body.append(probe);
  const shown = getComputedStyle(probe).color;
  probe.remove();
  return shown;
}

// A colour as its red, green and blue, whatever form it was given in.
function rgbOf(color) {
  return shownColor(color).match(/[\d.]+/g).slice(0, 3).map(Number);
}

// The contrast of two colours ([r, g, b]) as the accessibility guidelines reckon it: 1 to 21.
function contrast(a, b) {
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

function keyboardGaps() {
  return $$("button, input, select, textarea, a[href], [role=tab], [role=switch]")
    .filter((e) => !e.disabled && e.offsetParent !== null && e.tabIndex < 0)
    .filter((e) => !(e.getAttribute("role") === "tab" && e.getAttribute("aria-selected") === "false"))
    .map((e) => e.outerHTML.slice(0, 80));
}

// A picture of the screen in the build tree, an accessibility pass and the keyboard check.
async function snap(name) {
  await settle();
  await document.fonts.ready;
  const result = await axe.run(document, { resultTypes: ["violations"] });
  const serious = result.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
  if (serious.length) {
    violations[name] = serious.map((v) => ({ id: v.id, nodes: v.nodes.slice(0, 3).map((n) => n.target.join(" ")) }));
  }
  const gaps = keyboardGaps();
  check(gaps.length === 0, `${name}: not reachable by keyboard: ${gaps.join(" | ")}`);
  const done = new Promise((r) => (window.__morvaneProbeSnapshotDone = r));
  window.webkit.messageHandlers.morvaneProbe.postMessage(`snapshot:${E2E.out}/${name}.png`);
  check(await done, `picture of ${name} was written`);
  screens.push(name);
}

// Figures a run hands the driver to print, also when it stops early.
const reported = {};

// The run's report goes to the probe as JSON text through its message handler: it does not
// depend on WebKit handing the script's own result back, which it does only for a value it can
// serialize and only while the page lives. The returned result is the probe's fallback.
function report() {
  const result = { failures, screens, violations, axe: window.axe ? axe.version : null, ...reported };
  try {
    window.webkit.messageHandlers.morvaneProbe.postMessage("report:" + JSON.stringify(result));
  } catch (e) {
    failures.push("the report could not be sent: " + e.message);
  }
  return result;
}

// The open application with its screen loaded, as far as the screen tells.
const frameReady = () => $("nav") && !$("main [aria-busy=true]");

async function openTab(id) {
  click($(`nav [data-tab=${id}]`), "tab " + id);
  await waitFor(() => $(`main[data-screen=${id}]`) && !$("main [aria-busy=true]"), "screen " + id);
  await settle();
}

// What a settings section shows once its data came, where every run has some: the autostart
// state, the default account, the open profile, the backups folder, the log (or the words that it
// is empty).
const settingsLoaded = {
  general: () => $("[aria-labelledby=autostart-label]")?.getAttribute("aria-busy") === "false",
  accounts: () => $("[data-section-panel=accounts] tbody tr"),
  data: () => $("[data-testid=backup-folder]")?.textContent,
  profiles: () => $("[data-testid=profile-list] > li"),
  log: () => !$("[data-section-panel=log] textarea") || $("[data-section-panel=log] textarea").value,
};

async function openSettings(section) {
  await openTab("settings");
  click($(`#settings-tab-${section}`), "settings section " + section);
  await waitFor(() => $(`[data-section-panel=${section}]`) && (settingsLoaded[section] ?? (() => true))(), "settings " + section);
  await settle();
}

async function setupDatabase(password) {
  await waitFor(() => $("[data-screen=setup]"), "the setup screen");
  fill($("#new-password"), password);
  fill($("#new-password-repeat"), password);
  await settle();
  click($("[data-screen=setup] button[type=submit]"), "create database");
  const key = await waitFor(() => $("[data-testid=recovery-key]")?.textContent.trim(), "the recovery key");
  click($("[data-screen=recovery-key] input[type=checkbox]"), "kept it");
  await settle();
  return key;
}

async function keepRecoveryKey() {
  const box = await waitFor(() => $("[data-screen=recovery-key] input[type=checkbox]"), "the recovery key");
  if (!box.checked) click(box, "kept it");
  await settle();
  click($("[data-screen=recovery-key] button.primary"), "continue");
  await waitFor(frameReady, "the application frame");
}

async function unlock(password) {
  await waitFor(() => $("[data-screen=lock]"), "the lock screen");
  fill($("#unlock-password"), password);
  await settle();
  click($("[data-screen=lock] button[type=submit]"), "unlock");
  await waitFor(frameReady, "the application after unlocking");
}

// What the user does outside the page, through the probe (see page_probe.h).
const probe = (message) => window.webkit.messageHandlers.morvaneProbe.postMessage(message);
const call = (cmd, args = {}) => window.__MORVANE__.invoke(cmd, args);

// The next native dialog is answered with `answer`: "pick PATH" or "cancel".
function answerDialog(answer) {
  probe("dialog:" + answer);
}

// Every native dialog the probe answered so far: [{kind, title, name (save only)}].
function dialogsSeen() {
  const seen = new Promise((r) => (window.__morvaneProbeDialogs = r));
  probe("dialogs");
  return seen;
}

// Real key presses: GTK key events the probe sends into the web view. Resolves once the page has
// seen each key come up again.
let keysUp = 0;
window.addEventListener("keyup", () => keysUp++, true);
async function sendKeys(message, count) {
  const before = keysUp;
  const sent = new Promise((r) => (window.__morvaneProbeKeysSent = r));
  probe(message);
  if (!(await sent)) throw new Error("the probe does not know the keys " + message);
  await waitFor(() => keysUp >= before + count, "the page to see " + message);
  await new Promise((r) => requestAnimationFrame(r));
}
const pressKeys = (keys) => sendKeys("keys:" + keys, keys.split(" ").filter(Boolean).length);
const typeKeys = (text) => sendKeys("type:" + text, [...text].length);

// Two scroll positions as one: the engine keeps fractions of a pixel.
const samePlace = (a, b) => Math.abs(a - b) <= 1;

// The focused element, named for a message.
function focusName() {
  const e = document.activeElement;
  return e ? e.id || e.getAttribute("aria-label") || e.textContent.trim().slice(0, 40) || e.tagName : "nothing";
}

// A file's text as the native side reads it; null when it cannot be read.
async function fileText(path) {
  try {
    return new TextDecoder().decode(new Uint8Array(await call("read_binary_file", { path })));
  } catch (e) {
    return null;
  }
}

// What the desktop's notification service received in this run.
async function notificationsReceived() {
  const text = (await fileText(E2E.notifications)) || "";
  return text.split("\n").filter(Boolean).map((line) => JSON.parse(line));
}

// The addresses the stand-in xdg-open was given in this session.
async function addressesOpened() {
  return ((await fileText(E2E.opened)) || "").split("\n").filter(Boolean);
}

// The page background of each theme, as the start page paints it.
const THEME_BACKGROUNDS = { ivory: "rgb(250, 250, 249)", slate: "rgb(18, 16, 20)", midnight: "rgb(11, 15, 26)",
  carbon: "rgb(9, 9, 11)" };

// The controls the Tab key should reach inside `root`, in document order: visible, enabled, not
// taken out of the order, and of a radio group only the chosen one.
function tabbables(root) {
  return [...root.querySelectorAll("button, input, select, textarea, a[href], [tabindex]")].filter((e) =>
    !e.disabled && e.tabIndex >= 0 && e.offsetParent !== null && getComputedStyle(e).visibility !== "hidden" &&
    !(e.type === "radio" && !e.checked && root.querySelector(`input[type=radio][name="${e.name}"]:checked`)));
}

// Walks `root` with real Tab presses from its first control and checks that they reach every
// control in document order, and that Shift+Tab goes back one.
async function checkTabOrder(name, root) {
  const expected = tabbables(root);
  if (!check(expected.length > 0, `${name}: controls to tab through`)) return;
  expected[0].focus();
  const seen = [document.activeElement];
  const parted = (e) => e && /^(date|time|month|datetime-local)$/.test(e.type);
  for (let i = 1; i < expected.length; i++) {
    await pressKeys("Tab");
    // A date field's day, month and year are Tab stops of their own.
    for (let part = 0; part < 3 && parted(expected[i - 1]) && document.activeElement === expected[i - 1]; part++) await pressKeys("Tab");
    seen.push(document.activeElement);
    if (seen[i] !== expected[i]) break;
  }
  const wrong = seen.findIndex((e, i) => e !== expected[i]);
  check(wrong < 0, `${name}: Tab press ${wrong} reached ${seen[wrong] && (seen[wrong].id || seen[wrong].outerHTML.slice(0, 80))} ` +
    `instead of ${expected[wrong] && (expected[wrong].id || expected[wrong].outerHTML.slice(0, 80))}`);
  if (wrong < 0 && expected.length > 1) {
    await pressKeys("shift+Tab");
    check(document.activeElement === expected[expected.length - 2], `${name}: Shift+Tab goes back one, to ${focusName()}`);
  }
}

// The window as a user sizes it: the default and the smallest size the window allows.
const WINDOW_SIZES = { default: [1280, 820], minimum: [980, 640] };
async function resizeWindow(name) {
  const [width, height] = WINDOW_SIZES[name];
  probe(`resize:${width}x${height}`);
  await waitFor(() => window.innerWidth === width && window.innerHeight === height, `the window at ${width}x${height}`);
  await settle();
}

// What the chart inside `selector` drew, once it has drawn: its box stands, with nothing told
// yet, from the moment the data comes until the first drawing.
async function drawnSeries(selector, what) {
  return JSON.parse(await waitFor(() => $(`${selector} .chart[data-series]`)?.dataset.series, what));
}

// The charts inside `within`, once it is in the page, holds one and each has drawn. A click
// changes the page only after it returns: `within` names what the click brings (a view's panel),
// so that the charts of what stood before do not count.
async function drawnCharts(what, within = "main") {
  return waitFor(() => {
    const shown = $$(`${within} .chart`);
    return shown.length > 0 && shown.every((c) => c.dataset.series) && shown;
  }, what);
}

// The review of an imported statement, once its rows stand and the search for those already
// stored has ended (the note under the summary is muted while it runs).
async function reviewReady(what, timeout = 60000) {
  await waitFor(() => $("[data-screen=import-review] [data-table=review] tbody tr") &&
    !$("[data-screen=import-review] .note[role=status].muted"), what, timeout);
}

// The language, chosen in the settings as the user chooses it.
async function chooseLanguage(code) {
  await openSettings("general");
  click($(`input[name=language][value=${code}]`), "language " + code);
  await waitFor(() => document.documentElement.lang === code, "the language " + code);
  await settle();
}

const shownOnScreen = (e) => {
  if (e.offsetParent === null && getComputedStyle(e).position !== "fixed") return false;
  const r = e.getBoundingClientRect();
  return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== "hidden";
};
const describeElement = (e) =>
  e.id || e.getAttribute("aria-label") || (e.textContent || e.value || e.placeholder || "").trim().slice(0, 30) || e.outerHTML.slice(0, 60);

// The width of a text in an element's font, as the engine lays it out.
const measureCanvas = document.createElement("canvas").getContext("2d");
function textWidth(text, element) {
  const s = getComputedStyle(element);
  measureCanvas.font = `${s.fontStyle} ${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
  const spacing = parseFloat(s.letterSpacing) || 0;
  const shown = s.textTransform === "uppercase" ? text.toUpperCase() : text;
  return measureCanvas.measureText(shown).width + spacing * [...shown].length;
}

// Controls that cut their own text: a button whose content is wider than its box, a field whose
// value (or placeholder) does not fit, a drop-down whose chosen entry does not fit beside its
// arrow. A drop-down's box reports no overflow of its own, so its text is measured.
function clippedControls(root = document) {
  const found = [];
  for (const e of root.querySelectorAll("button, input, select, [role=tab]")) {
    if (!shownOnScreen(e) || /^(checkbox|radio|range|color|hidden)$/.test(e.type)) continue;
    const s = getComputedStyle(e);
    const room = e.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
    let need;
    if (e.tagName === "SELECT") need = textWidth(e.selectedOptions[0]?.textContent.trim() ?? "", e);
    else if (e.tagName === "INPUT") need = textWidth(e.value || e.placeholder || "", e);
    else need = e.scrollWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
    if (need > room + 1) found.push(`${describeElement(e)} (${Math.ceil(need)} > ${Math.floor(room)})`);
  }
  return found;
}

// The page and the screen's own scroll area are no wider than the window.
function sidewaysScroll() {
  const areas = [document.scrollingElement, $("main"), $(".page")].filter(Boolean);
  return areas.filter((a) => a.scrollWidth > a.clientWidth + 1).map((a) => `${a.tagName.toLowerCase()} ${a.scrollWidth} > ${a.clientWidth}`);
}

// Controls in view that a notice lies over at their middle.
function coveredControls(root = document) {
  const found = [];
  for (const e of root.querySelectorAll("button, input, select, textarea, a[href], [role=tab]")) {
    if (!shownOnScreen(e) || e.closest(".notices")) continue;
    const r = e.getBoundingClientRect();
    const x = r.left + r.width / 2;
    const y = r.top + r.height / 2;
    if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) continue;
    // Only what is inside a scroll area's visible part can be reached without scrolling.
    const scroller = e.closest("main, .page, .scroller, aside");
    if (scroller) {
      const v = scroller.getBoundingClientRect();
      if (y < v.top || y >= v.bottom) continue;
    }
    const top = document.elementFromPoint(x, y);
    if (top && top.closest(".notices") && !e.contains(top)) found.push(describeElement(e));
  }
  return found;
}

// The layout checks of one screen, in the words of a failure.
function checkLayout(name) {
  const wide = sidewaysScroll();
  check(wide.length === 0, `${name}: scrolls sideways: ${wide.join(", ")}`);
  const cut = clippedControls();
  check(cut.length === 0, `${name}: controls cut their text: ${cut.join(" | ")}`);
}

// News stands for seconds only; a run that checks what stood together, or a count of repeats,
// holds it meanwhile (the notices read the flag), so that the machine's speed decides nothing.
// Let go, news whose time is up leaves.
function holdNews(held) {
  window.__morvaneHoldNews = held;
}

// Closes every notice, so that the next one is the only one.
async function clearNotices() {
  for (const b of $$(".notices button")) b.click();
  await settle();
}

// A notice in view: its own text (without its count), its count, and whether a live region tells it.
const noticeOf = (n) => ({ text: n.querySelector("p").firstChild.textContent.trim(), count: Number(n.dataset.noticeCount),
  live: !!n.closest("[aria-live=polite], [role=alert]") });
// The notices in view, top to bottom.
const shownNotices = () => $$(".notices .notice").sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
  .map(noticeOf);

// The notice of `text` (its whole text, or a pattern of it) once it is in view, `count` times
// over when that is given. Others may stand beside it: an older one stays for seconds.
async function waitForNotice(text, { count, timeout = 20000 } = {}) {
  const wanted = (n) => (text instanceof RegExp ? text.test(n.text) : n.text === text) && (count === undefined || n.count === count);
  const what = `the notice ${text}${count === undefined ? "" : ` ${count} times`}`;
  try {
    return await whenShown(() => $$(".notices .notice").map(noticeOf).find(wanted), what, timeout);
  } catch (e) {
    throw new Error(`${e.message}; shown: ${JSON.stringify(shownNotices())}`);
  }
}

// Words of the visible table and list cells that break across lines although they are of
// ordinary length or would fit their line whole. Only a longer string (a pasted reference) may
// break inside. A line may end after a hyphen or a slash; a word is what lies between. A count
// shown by itself stays with the word it counts ("28 Buchungen").
const kOrdinaryWordLength = 30;
function splitWords(root = document) {
  const found = [];
  const texts = new Set();
  for (const cell of root.querySelectorAll("td, th, li, dt, dd")) {
    if (!shownOnScreen(cell)) continue;
    const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.add(node);
  }
  const range = document.createRange();
  for (const node of texts) {
    const parent = node.parentElement;
    if (!shownOnScreen(parent) || parent.closest(".sr-only")) continue;
    let line = parent;
    while (line.parentElement && /^(inline|contents)$/.test(getComputedStyle(line).display)) line = line.parentElement;
    const s = getComputedStyle(line);
    const room = line.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
    const words = [...node.data.matchAll(/[^\s\-\u2010-\u2014\/]+[\-\u2010-\u2014\/]*/g)].map((m) => [m.index, m[0]]);
    const count = /^(\s*)(\d[\d.,]*\s\p{L}+)\s*$/u.exec(node.data);
    const counts = count ? [[count[1].length, count[2]]] : [];
    for (const [at, word] of [...words, ...counts]) {
      range.setStart(node, at);
      range.setEnd(node, at + word.length);
      const rects = [...range.getClientRects()].filter((r) => r.width > 0);
      if (rects.length < 2) continue;
      const first = rects[0];
      if (!rects.some((r) => r.top >= first.top + first.height / 2)) continue;
      const width = rects.reduce((sum, r) => sum + r.width, 0);
      if ([...word].length <= kOrdinaryWordLength || width <= room + 0.5) {
        found.push(`“${word}” (${Math.ceil(width)}px in ${Math.floor(room)}px)`);
      }
    }
  }
  return [...new Set(found)];
}

// The part of a box that the scroll areas from `inside` outwards leave in view; null when none.
function visiblePart(rect, inside) {
  let box = { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
  for (let a = inside; a; a = a.parentElement) {
    if (getComputedStyle(a).overflow === "visible") continue;
    const c = a.getBoundingClientRect();
    box = { left: Math.max(box.left, c.left), top: Math.max(box.top, c.top), right: Math.min(box.right, c.right),
      bottom: Math.min(box.bottom, c.bottom) };
  }
  return box.right > box.left && box.bottom > box.top ? box : null;
}

// Visible controls that overlap or come closer than `gap` pixels, and drop-downs whose chosen
// entry runs under their drawn arrow. Within an open dialog only its own controls count; a
// control that floats (fixed or sticky) over a scrolling area is not laid out beside the others.
function crowdedControls(root = document, gap = 2) {
  const dialog = $("dialog[open]");
  const scope = dialog || root;
  const floating = (e) => {
    for (let a = e; a && a !== scope; a = a.parentElement) {
      if (/^(fixed|sticky)$/.test(getComputedStyle(a).position)) return a;
    }
    return null;
  };
  const controls = [];
  for (const e of scope.querySelectorAll("button, input, select, textarea, a[href], [role=tab], [role=switch]")) {
    if (!shownOnScreen(e) || e.type === "hidden" || e.closest(".sr-only")) continue;
    if (!dialog && e.closest("dialog")) continue;
    const box = visiblePart(e.getBoundingClientRect(), e.parentElement);
    if (box) controls.push({ e, box, floating: floating(e) });
  }
  const found = [];
  for (let i = 0; i < controls.length; i++) {
    for (let j = i + 1; j < controls.length; j++) {
      const [a, b] = [controls[i], controls[j]];
      if (a.floating !== b.floating || a.e.contains(b.e) || b.e.contains(a.e)) continue;
      const apart = Math.max(a.box.left - b.box.right, b.box.left - a.box.right, a.box.top - b.box.bottom, b.box.top - a.box.bottom);
      if (apart < gap) found.push(`${describeElement(a.e)} / ${describeElement(b.e)} (${apart.toFixed(1)}px apart)`);
    }
  }
  // The arrow App.svelte draws lies 13 to 23 pixels left of the drop-down's inner right edge.
  for (const { e } of controls) {
    if (e.tagName !== "SELECT" || getComputedStyle(e).backgroundImage === "none") continue;
    const s = getComputedStyle(e);
    const textEnd = parseFloat(s.paddingLeft) + textWidth(e.selectedOptions[0]?.textContent.trim() ?? "", e);
    if (textEnd > e.clientWidth - 23 - gap) found.push(`${describeElement(e)}: its arrow covers its text`);
  }
  return found;
}

// Tables that reach past the box they stand in: words kept whole must not push a column out.
function overflowingTables(root = document) {
  return [...root.querySelectorAll("table")].filter(shownOnScreen).filter((table) => {
    const box = table.parentElement;
    const s = getComputedStyle(box);
    const inner = box.getBoundingClientRect().right - parseFloat(s.borderRightWidth) - parseFloat(s.paddingRight);
    return table.getBoundingClientRect().right > inner + 1;
  }).map((table) => `${table.dataset.table || table.closest("[aria-labelledby]")?.getAttribute("aria-labelledby") || "a table"} ` +
    `(${Math.round(table.getBoundingClientRect().width)}px)`);
}

// The word and spacing checks of one screen, in the words of a failure.
function checkWordsAndControls(name) {
  const split = splitWords();
  check(split.length === 0, `${name}: words broken inside: ${split.join(" | ")}`);
  const wide = overflowingTables();
  check(wide.length === 0, `${name}: tables reach past their box: ${wide.join(" | ")}`);
  const crowded = crowdedControls();
  check(crowded.length === 0, `${name}: controls touch or overlap: ${crowded.join(" | ")}`);
}

// Amounts shown with another minus sign than the one the language's number format gives.
function foreignMinusSigns(root = document.body) {
  const locale = document.documentElement.lang === "en" ? "en-GB" : "de-DE";
  const minus = new Intl.NumberFormat(locale).formatToParts(-1).find((p) => p.type === "minusSign").value;
  const found = new Set();
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (const m of node.data.matchAll(/(?:^|[\s(])([\p{Pd}\u2212])(€\u00a0?)?\d[\d.,]*(\u00a0€)?/gu)) {
      if (/€/.test(m[0]) && m[1] !== minus) found.add(`${m[0].trim()} (U+${m[1].codePointAt(0).toString(16).toUpperCase().padStart(4, "0")})`);
    }
  }
  return [...found];
}

// Text, controls and charts in view whose visible part meets the quick-entry button's box.
function underQuickEntry() {
  const quick = $(".quick");
  const q = quick.getBoundingClientRect();
  const meets = (r) => r && r.right > q.left && r.left < q.right && r.bottom > q.top && r.top < q.bottom;
  const found = new Set();
  const range = document.createRange();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (!node.data.trim() || quick.contains(parent) || parent.closest(".sr-only, option")) continue;
    range.selectNodeContents(node);
    // Where the box itself is apart, what its scroll areas leave of it is too.
    const shown = [...range.getClientRects()].some((r) => meets(r) && meets(visiblePart(r, parent)));
    if (shown && getComputedStyle(parent).visibility !== "hidden") found.add(`“${node.data.trim().slice(0, 30)}”`);
  }
  for (const e of document.querySelectorAll("button, input, select, textarea, a[href], [role=tab], [role=switch], canvas, img")) {
    if (quick.contains(e) || !meets(e.getBoundingClientRect()) || !shownOnScreen(e)) continue;
    if (!meets(visiblePart(e.getBoundingClientRect(), e.parentElement))) continue;
    found.add(e.tagName === "CANVAS" ? `the chart “${e.closest("[aria-label]")?.getAttribute("aria-label")}”` : describeElement(e));
  }
  return [...found];
}

// Nothing lies under the quick-entry button, with the screen at rest and scrolled to its end.
// Behind an open dialog nothing can be reached, the button included. The boxes are read anew
// after a scroll; the frames only let it paint.
async function checkQuickEntryClear(name) {
  if (!$(".quick") || $("dialog[open]")) return;
  const main = $("main");
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  for (const [where, top] of [["at rest", 0], ["scrolled to the end", main.scrollHeight]]) {
    if (main.scrollTop !== Math.min(top, main.scrollHeight - main.clientHeight)) {
      main.scrollTop = top;
      await frames();
    }
    const under = underQuickEntry();
    check(under.length === 0, `${name}: under the quick-entry button ${where}: ${under.join(" | ")}`);
  }
  main.scrollTop = 0;
  await frames();
}

// Dates as each language writes them on every screen: English "16 Dec 2026" ("16 Dec" near
// today, a time after it: "16 Dec 2026, 18:04"), German "16.12.2026" ("16.12." near today).
const OWN_DATE_FORMS = {
  en: /^([1-9]|[12]\d|3[01]) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sept?|Oct|Nov|Dec)( \d{4})?$/,
  de: /^(0[1-9]|[12]\d|3[01])\.(0[1-9]|1[0-2])\.(\d{4})?$/,
};
const MONTH_WORD = "(?:January|February|March|April|May|June|July|August|September|October|November|December|Januar|Februar|" +
  "März|Mai|Juni|Juli|Oktober|Dezember|Jan|Feb|Mar|Mär|Apr|Jun|Jul|Aug|Sept?|Oct|Okt|Nov|Dec|Dez)\\.?(?!\\p{L})";
// Whatever looks like a date, in any of the forms people write one.
const DATE_LOOKS = [
  /(?<![\w.,/€-])\d{1,2}[./-]\d{1,2}[./-](?:\d{4}|\d{2})(?![\w/-]|[.,]\d)/gu, // 16/12/2026, 16.12.26
  /(?<![\w.,/€-])\d{1,2}\.\d{1,2}\.(?![\w.,/-])/gu, // 16.12.
  /(?<![\w-])\d{4}-\d{2}-\d{2}(?![\w-])/gu, // 2026-12-16
  new RegExp(`(?<![\\w.,])\\d{1,2}\\.? ?${MONTH_WORD}(?: \\d{4}(?!\\d))?`, "gu"), // 16 Dec 2026, 16. Dezember
  new RegExp(`(?<!\\p{L})${MONTH_WORD} \\d{1,2}(?!\\d)(?:, \\d{4})?`, "gu"), // Dec 16, 2026
];

// The dates written on the screen, text and what the fields show, each with whether it is in the
// language's own form. The log's lines and file names are no dates written for reading.
function datesShown(root = document.body) {
  const own = OWN_DATE_FORMS[document.documentElement.lang];
  const texts = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.parentElement.closest("textarea, script, style")) texts.push(node.data);
  }
  // What the user is typing is not yet a date written for them.
  for (const input of root.querySelectorAll("input:not([type]), input[type=text], input[type=search]")) {
    if (input !== document.activeElement) texts.push(input.value);
  }
  for (const e of root.querySelectorAll("[title]")) texts.push(e.getAttribute("title"));
  const found = [];
  for (const text of texts) {
    for (const pattern of DATE_LOOKS) for (const m of text.matchAll(pattern)) found.push({ text: m[0], own: own.test(m[0]) });
  }
  return found;
}

// Every date on the screen in the language's one form; a screen that lists dated things shows one.
function checkDateForms(name, showsDates) {
  const dates = datesShown();
  const foreign = [...new Set(dates.filter((d) => !d.own).map((d) => d.text))];
  check(foreign.length === 0, `${name}: dates in another form than the language's: ${foreign.join(" | ")}`);
  if (showsDates) check(dates.some((d) => d.own), `${name}: no date in the language's form shown`);
}
