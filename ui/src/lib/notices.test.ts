import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Client } from "./api/client";
import { lang, setLang } from "./i18n/i18n.svelte";
import { dismiss, kMaxShownNotices, notices, shownNotices } from "./notices.svelte";
import { notify, useClient } from "./services.svelte";
import { lockNow, session } from "./session.svelte";
import { FakeBridge } from "../test/fake_bridge";

// What the user sees, the newest first.
const shown = () => shownNotices().map((n) => [n.kind, n.text, n.count]);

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

  it("shows the newest two; news pushed out of sight goes, an error waits and comes back", () => {
    notify("kaputt", "error");
    for (const text of ["eins", "zwei", "drei", "vier", "fünf"]) notify(text);
    expect(shownNotices()).toHaveLength(kMaxShownNotices);
    expect(shown()).toEqual([["info", "fünf", 1], ["info", "vier", 1]]);
    expect(notices.map((n) => n.text)).toEqual(["kaputt", "vier", "fünf"]);
    vi.advanceTimersByTime(3000);
    expect(shown()).toEqual([["info", "fünf", 1], ["error", "kaputt", 1]]);
    vi.advanceTimersByTime(3000);
    expect(shown()).toEqual([["error", "kaputt", 1]]);
  });

  it("keeps every error until it is closed, the older ones waiting for room", () => {
    for (const text of ["eins", "zwei", "drei"]) notify(text, "error");
    vi.advanceTimersByTime(60000);
    expect(shown()).toEqual([["error", "drei", 1], ["error", "zwei", 1]]);
    dismiss(shownNotices()[0].id);
    expect(shown()).toEqual([["error", "zwei", 1], ["error", "eins", 1]]);
  });

  it("lets news fade, a repeat coming to the top with its full time, while errors stay", () => {
    notify("kaputt", "error");
    notify("eins");
    vi.advanceTimersByTime(5000);
    notify("kaputt", "error");
    expect(shown()).toEqual([["error", "kaputt", 2], ["info", "eins", 1]]);
    notify("eins");
    vi.advanceTimersByTime(5000);
    expect(shown()).toEqual([["info", "eins", 2], ["error", "kaputt", 2]]);
    vi.advanceTimersByTime(1000);
    expect(shown()).toEqual([["error", "kaputt", 2]]);
  });

  it("lets news that a newer notice pushes down leave sooner", () => {
    notify("eins");
    vi.advanceTimersByTime(1000);
    notify("zwei");
    vi.advanceTimersByTime(2999);
    expect(shown()).toEqual([["info", "zwei", 1], ["info", "eins", 1]]);
    vi.advanceTimersByTime(1);
    expect(shown()).toEqual([["info", "zwei", 1]]);
    // News pushed down by the last second of an older one keeps its nearer end.
    vi.advanceTimersByTime(1000);
    notify("drei");
    vi.advanceTimersByTime(2000);
    expect(shown()).toEqual([["info", "drei", 1]]);
  });

  it("holds news past its time while the window tests ask, still showing only the newest two", () => {
    vi.stubGlobal("__morvaneHoldNews", true);
    try {
      notify("kaputt", "error");
      for (const text of ["eins", "zwei", "drei"]) notify(text);
      vi.advanceTimersByTime(60000);
      expect(shown()).toEqual([["info", "drei", 1], ["info", "zwei", 1]]);
      notify("drei");
      expect(shown()).toEqual([["info", "drei", 2], ["info", "zwei", 1]]);
      // Let go: what has had its time leaves, a repeat keeps the full time it came with.
      vi.stubGlobal("__morvaneHoldNews", false);
      vi.advanceTimersByTime(1000);
      expect(shown()).toEqual([["info", "drei", 2], ["error", "kaputt", 1]]);
      vi.advanceTimersByTime(5000);
      expect(shown()).toEqual([["error", "kaputt", 1]]);
    } finally {
      vi.unstubAllGlobals();
    }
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
