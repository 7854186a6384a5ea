// After load: the native dialogs and the file commands inside and outside what the user picked.
// The probe answers the dialogs in order: cancel the first, pick a folder, pick a file to save
// as, press the message's button.
const bridge = window.__MORVANE__;
const call = async (cmd, args, options) => {
  try {
    const ok = await bridge.invoke(cmd, args, options);
    return { ok: ok instanceof Uint8Array ? { bytes: Array.from(ok) } : ok };
  } catch (e) {
    return { err: e };
  }
};
const cancelled = await call("plugin:dialog|open", {
  options: { title: "Kontoauszug wählen", filters: [{ name: "PDF", extensions: ["pdf"] }] }
});
const folder = await call("plugin:dialog|open", { options: { directory: true, title: "Ordner wählen" } });
const inside = folder.ok + "/sub/bericht.bin";
const bytes = new Uint8Array([0, 1, 2, 127, 128, 255]);
const made = await call("plugin:fs|mkdir", { path: folder.ok + "/sub", options: { recursive: true } });
const written = await call("plugin:fs|write_file", bytes, { headers: { path: inside, options: {} } });
const read = await call("plugin:fs|read_file", { path: inside });
const text = await call("plugin:fs|write_file", { path: folder.ok + "/notiz.txt", data: "Grüße\n" });
const readText = await call("plugin:fs|read_text_file", { path: folder.ok + "/notiz.txt" });
const listing = await call("plugin:fs|read_dir", { path: folder.ok });
const outsideRead = await call("plugin:fs|read_text_file", { path: "/etc/hostname" });
const outsideWrite = await call("plugin:fs|write_file", { path: folder.ok + "/../daneben.txt", data: "x" });
const saved = await call("plugin:dialog|save", { options: { defaultPath: "export.csv" } });
const savedWrite = await call("plugin:fs|write_file", { path: saved.ok, data: "a;b\n" });
const besideSaved = await call("plugin:fs|write_file", { path: saved.ok + ".bak", data: "a;b\n" });
const message = await call("plugin:dialog|message", { message: "Export gespeichert", kind: "info" });
return {
  cancelled, folder, made, written, read, text, readText, listing, outsideRead, outsideWrite,
  saved, savedWrite, besideSaved, message
};
