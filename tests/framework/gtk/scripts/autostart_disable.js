// After load: switch autostart off.
const bridge = window.__MORVANE__;
const before = await bridge.invoke("plugin:autostart|is_enabled", {});
await bridge.invoke("plugin:autostart|disable", {});
return { before, after: await bridge.invoke("plugin:autostart|is_enabled", {}) };
