// After load: two close requests on the window, as its close button would send them.
const events = [];
const stop = window.__MORVANE__.listen("tray-minimized", (e) => events.push(e));
const pause = () => new Promise((r) => setTimeout(r, 300));
window.webkit.messageHandlers.morvaneProbe.postMessage("close");
await pause();
window.webkit.messageHandlers.morvaneProbe.postMessage("close");
await pause();
stop();
let afterwards;
try {
  afterwards = { ok: await window.__MORVANE__.invoke("app_platform", {}) };
} catch (e) {
  afterwards = { err: e };
}
return { events, afterwards, visibility: document.visibilityState };
