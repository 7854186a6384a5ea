// After load: what the start page showed, its window, and a command round trip each way.
const bridge = window.__MORVANE__;
const outcome = async (promise) => {
  try {
    return { ok: await promise };
  } catch (e) {
    return { err: e };
  }
};
const icon = await fetch("/morvane-icon.png");
return {
  origin: location.origin,
  splash: window.__splashSeen,
  inner: [window.innerWidth, window.innerHeight],
  iconType: icon.headers.get("Content-Type"),
  iconBytes: (await icon.arrayBuffer()).byteLength,
  known: await outcome(bridge.invoke("app_platform", {})),
  unknown: await outcome(bridge.invoke("no_such_command", {})),
  afterReplies: typeof bridge.invoke
};
