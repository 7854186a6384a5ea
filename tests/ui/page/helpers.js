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

function report(extra = {}) {
  return { failures, screens, violations, axe: window.axe ? axe.version : null, ...extra };
}

async function openTab(id) {
  click($(`nav [data-tab=${id}]`), "tab " + id);
  await waitFor(() => $(`main[data-screen=${id}]`) && !$("main [aria-busy=true]"), "screen " + id);
  await settle();
}

async function openSettings(section) {
  await openTab("settings");
  click($(`#settings-tab-${section}`), "settings section " + section);
  await waitFor(() => $(`[data-section-panel=${section}]`), "settings " + section);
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
  await waitFor(() => $("nav"), "the application frame");
}

async function unlock(password) {
  await waitFor(() => $("[data-screen=lock]"), "the lock screen");
  fill($("#unlock-password"), password);
  await settle();
  click($("[data-screen=lock] button[type=submit]"), "unlock");
  await waitFor(() => $("nav"), "the application after unlocking");
}
