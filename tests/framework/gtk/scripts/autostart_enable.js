// After load: switch autostart on.
const bridge = window.__MORVANE__;
const before = await bridge.invoke("plugin:autostart|is_enabled", {});
await bridge.invoke("plugin:autostart|enable", {});
return { before, after: await bridge.invoke("plugin:autostart|is_enabled", {}) };
