import { describe, expect, it } from "vitest";
import { FakeBridge } from "../../test/fake_bridge";
import { Client } from "../api/client";
import type { CategoryStat } from "../api/records";
import { forgetKeptColors, keepColorThroughRename, listCategories } from "./kept_colors";

const stat = (name: string, color = ""): CategoryStat => ({ name, count: 0, total_in: 0, total_out: 0, color });

// A profile: its category list (the lists in `coming` first, one a reading) and its settings,
// which can be made to fail.
function profile(names: (string | CategoryStat)[]) {
  const state = {
    list: names.map((n) => (typeof n === "string" ? stat(n) : n)),
    coming: [] as CategoryStat[][],
    settings: new Map<string, string>(),
    storeFails: false,
    readFails: false,
    // The native side replies null also when the stored value cannot be read.
    readsNull: false,
  };
  const bridge = new FakeBridge({
    categories_list: () => state.coming.shift() ?? state.list,
    get_setting: (a) => {
      if (state.readFails) throw "Datenbank ist gesperrt. Bitte zuerst entsperren.";
      return state.readsNull ? null : (state.settings.get(a.key as string) ?? null);
    },
    set_setting: (a) => {
      if (state.storeFails) throw "database or disk is full";
      state.settings.set(a.key as string, a.value as string);
      return null;
    },
  });
  const stores = () => bridge.calls.filter((c) => c.cmd === "set_setting").length;
  return { state, client: new Client(bridge), stores };
}

const four = ["Freizeit", "Gesundheit", "Lebensmittel", "Nebenkosten"];
const colorsOf = async (client: Client) => Object.fromEntries((await listCategories(client)).colors);

describe("kept category colours", () => {
  it("keeps the colours first shown, and stores again only when a category comes or goes", async () => {
    const { state, client, stores } = profile(four);
    const first = await colorsOf(client);
    expect(stores()).toBe(1);
    expect(await colorsOf(client)).toEqual(first);
    expect(stores()).toBe(1);

    state.list = [stat("Handy"), ...state.list];
    const grown = await colorsOf(client);
    expect(grown).toMatchObject(first);
    expect(Object.values(first)).not.toContain(grown.Handy);
    expect(stores()).toBe(2);
  });

  it("keeps no colour for a category whose colour the user picked", async () => {
    const { state, client } = profile([stat("Lebensmittel", "#f59e0b"), "Freizeit"]);
    await listCategories(client);
    expect(Object.keys(JSON.parse(state.settings.get("category_colors")!))).toEqual(["Freizeit"]);
  });

  it("forgets a category that left the list, so that its colour is free for others", async () => {
    const { state, client } = profile(four);
    const first = await colorsOf(client);
    state.list = state.list.filter((c) => c.name !== "Gesundheit");
    await listCategories(client);
    state.list = [...state.list, stat("Handy")];
    const { Gesundheit, ...others } = first;
    expect(await colorsOf(client)).toEqual({ ...others, Handy: Gesundheit });
    // Back again, it is a category like any new one: it takes a colour no other one has.
    state.list = [...state.list, stat("Gesundheit")];
    const back = await colorsOf(client);
    expect(new Set(Object.values(back)).size).toBe(5);
  });

  // Failures of the settings show the same colours and reach no one: the load itself succeeds.
  it.each([
    ["a store that fails", "storeFails", 1],
    ["unreadable settings", "readFails", 0],
  ] as const)("shows the same colours through %s and stores them at the next reading", async (_name, failure, tried) => {
    const { state, client, stores } = profile(four);
    state[failure] = true;
    const shown = await colorsOf(client);
    expect(shown).toEqual(await colorsOf(profile(four).client));
    expect(stores()).toBe(tried);
    expect(state.settings.size).toBe(0);
    state[failure] = false;
    expect(await colorsOf(client)).toEqual(shown);
    expect(JSON.parse(state.settings.get("category_colors")!)).toEqual(shown);
  });

  // Colours kept from an earlier history: not the ones the names would be given afresh.
  async function withKeptColors() {
    const fresh = await colorsOf(profile(four).client);
    const kept = Object.fromEntries(four.map((name, i) => [name, fresh[four[(i + 1) % four.length]]]));
    const p = profile(four);
    p.state.settings.set("category_colors", JSON.stringify(kept));
    expect(await colorsOf(p.client)).toEqual(kept);
    return { ...p, kept };
  }

  it.each([
    ["replies null", "readsNull"],
    ["fails", "readFails"],
  ] as const)("keeps the colours read before when a later reading %s, and never stores fresh ones over them", async (_name, failure) => {
    const { state, client, kept } = await withKeptColors();
    state[failure] = true;
    expect(await colorsOf(client)).toEqual(kept);
    expect(JSON.parse(state.settings.get("category_colors")!)).toEqual(kept);
    state.list = [...state.list, stat("Handy")];
    const grown = await colorsOf(client);
    expect(grown).toMatchObject(kept);
    expect(Object.values(kept)).not.toContain(grown.Handy);
    state[failure] = false;
    expect(JSON.parse(state.settings.get("category_colors")!)).toMatchObject(kept);
    expect(await colorsOf(client)).toEqual(grown);
  });

  it("forgets a closed session's colours, so that the next profile's empty settings get none of them", async () => {
    const { state, client, kept } = await withKeptColors();
    await forgetKeptColors(client);
    // Another profile opened in the same window: the same category names, nothing stored yet.
    state.settings.clear();
    const fresh = await colorsOf(profile(four).client);
    expect(fresh).not.toEqual(kept);
    expect(await colorsOf(client)).toEqual(fresh);
    expect(JSON.parse(state.settings.get("category_colors")!)).toEqual(fresh);
  });

  it("renames within the colours read before when a later reading replies null", async () => {
    const { state, client, kept } = await withKeptColors();
    state.readsNull = true;
    state.list = [...state.list.filter((c) => c.name !== "Freizeit"), stat("Ausgehen")];
    await keepColorThroughRename(client, "Freizeit", "Ausgehen");
    const { Freizeit, ...others } = kept;
    expect(JSON.parse(state.settings.get("category_colors")!)).toEqual({ ...others, Ausgehen: Freizeit });
  });

  it("passes over a stored value that is no colour, and gives its category a colour of its own", async () => {
    const { state, client } = profile(["Apotheke", "Freizeit", "Gesundheit", "Kino", "Lebensmittel", "Nebenkosten"]);
    state.settings.set("category_colors", JSON.stringify({
      Apotheke: "#16A34A", Freizeit: "rot", Gesundheit: "#e11d4", Kino: "url(x)", Lebensmittel: 7, Nebenkosten: "#4f7cff",
    }));
    const shown = await colorsOf(client);
    expect([shown.Apotheke, shown.Nebenkosten]).toEqual(["#16A34A", "#4f7cff"]);
    expect(Object.values(shown).every((c) => /^#[0-9a-f]{6}$/i.test(c))).toBe(true);
    expect(new Set(Object.values(shown).map((c) => c.toLowerCase())).size).toBe(6);
    expect(JSON.parse(state.settings.get("category_colors")!)).toEqual(shown);
  });

  it("takes a renamed category's colour along, but not onto a category that has one", async () => {
    const { state, client } = profile(four);
    const first = await colorsOf(client);
    const rename = async (from: string, to: string) => {
      state.list = [...state.list.filter((c) => c.name !== from && c.name !== to), stat(to)];
      await keepColorThroughRename(client, from, to);
    };
    await rename("Freizeit", "Ausgehen");
    await rename("Lebensmittel", "Gesundheit");
    expect(await colorsOf(client)).toEqual({ Ausgehen: first.Freizeit, Gesundheit: first.Gesundheit, Nebenkosten: first.Nebenkosten });
  });

  // Two screens reading at once, the category list growing between their readings.
  it("gives the same colours to readings that overlap as to readings one after the other", async () => {
    const { state, client } = profile([]);
    state.coming = [[stat("Lebensmittel")]];
    state.list = [stat("BAföG"), stat("Lebensmittel")];
    const [early, late] = await Promise.all([listCategories(client), listCategories(client)]);
    expect(early.list.map((c) => c.name)).toEqual(["Lebensmittel"]);
    expect(late.colors.get("Lebensmittel")).toBe(early.colors.get("Lebensmittel"));
    expect(await colorsOf(client)).toEqual(Object.fromEntries(late.colors));
  });
});
