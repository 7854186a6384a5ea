import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Client } from "./api/client";
import { lang, setLang } from "./i18n/i18n.svelte";
import { dismiss, kMaxNotices, notices, notify, useClient } from "./services.svelte";
import { lockNow, session } from "./session.svelte";
import { FakeBridge } from "../test/fake_bridge";

const shown = () => notices.map((n) => [n.kind, n.text, n.count]);

describe("notices", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    for (const n of [...notices]) dismiss(n.id);
    vi.useRealTimers();
  });

  it("folds a repeat into the shown notice and counts it", () => {
    notify("Gespeichert.");
    notify("Gespeichert.");
    notify("Gespeichert.", "error");
    notify("Gespeichert.");
    expect(shown()).toEqual([["info", "Gespeichert.", 3], ["error", "Gespeichert.", 1]]);
  });

  it("shows a few at a time; the oldest news gives way before an error", () => {
    notify("kaputt", "error");
    for (const text of ["eins", "zwei", "drei", "vier", "fünf"]) notify(text);
    expect(notices).toHaveLength(kMaxNotices);
    expect(shown()).toEqual([["error", "kaputt", 1], ["info", "vier", 1], ["info", "fünf", 1]]);
  });

  it("lets news fade, a repeat restarting its time, while errors stay", () => {
    notify("eins");
    notify("kaputt", "error");
    vi.advanceTimersByTime(5000);
    notify("eins");
    vi.advanceTimersByTime(5000);
    expect(shown()).toEqual([["info", "eins", 2], ["error", "kaputt", 1]]);
    vi.advanceTimersByTime(1000);
    expect(shown()).toEqual([["error", "kaputt", 1]]);
  });

  it("go when the profile is locked, errors too", async () => {
    useClient(new Client(new FakeBridge({ db_lock: () => true })));
    notify("Die Sicherung „Vor dem Umzug“ wurde erstellt.");
    notify("kaputt", "error");
    await lockNow();
    expect(session.phase).toBe("locked");
    expect(shown()).toEqual([]);
  });

  it("go when the language changes, and stay when it is chosen again", () => {
    vi.stubGlobal("document", { documentElement: { lang: "" } });
    try {
      const before = lang();
      const other = before === "de" ? "en" : "de";
      notify("2 Buchungen übernommen.");
      notify("kaputt", "error");
      setLang(before);
      expect(shown()).toHaveLength(2);
      setLang(other);
      expect(shown()).toEqual([]);
      notify("2 transactions imported.");
      setLang(other);
      expect(shown()).toEqual([["info", "2 transactions imported.", 1]]);
      setLang(before);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
