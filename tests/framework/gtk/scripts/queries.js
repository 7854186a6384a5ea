// After load: the window, webview and application queries, and what the page may not do.
const bridge = window.__MORVANE__;
const call = async (cmd, args = {}) => {
  try {
    return { ok: await bridge.invoke(cmd, args) };
  } catch (e) {
    return { err: e };
  }
};
const names = ["title", "inner_size", "scale_factor", "is_visible", "is_resizable", "is_maximizable",
  "is_fullscreen", "get_all_windows"];
const windowReplies = {};
for (const name of names) windowReplies[name] = await call("plugin:window|" + name, { label: "main" });
const monitors = await call("plugin:window|available_monitors");
return {
  window: windowReplies,
  monitorCount: Array.isArray(monitors.ok) ? monitors.ok.length : monitors,
  otherWindow: await call("plugin:window|title", { label: "settings" }),
  webviews: await call("plugin:webview|get_all_webviews"),
  webviewSize: await call("plugin:webview|webview_size", { label: "main" }),
  app: [await call("plugin:app|name"), await call("plugin:app|version"), await call("plugin:app|identifier")],
  menu: await call("plugin:menu|new", { kind: "Menu" }),
  close: await call("plugin:window|close", { label: "main" }),
  updater: await call("plugin:updater|check")
};
