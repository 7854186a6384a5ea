// After load: ask for permission and send one notification, as a reminder would.
const bridge = window.__MORVANE__;
const granted = await bridge.invoke("plugin:notification|is_permission_granted", {});
let sent;
try {
  sent = { ok: await bridge.invoke("plugin:notification|notify", { options: { title: "Erinnerung", body: "Miete überweisen" } }) };
} catch (e) {
  sent = { err: e };
}
return { granted, sent };
