// The colours given to categories that have none of their own are kept in the profile's
// settings, by name, so that a category keeps its colour as others come and go, through a lock
// and a restart. They are kept apart from the colours the user picked (the categories table): a
// row made only to hold a colour would keep a category known only from its bookings in the list,
// the pickers and the export after its last booking moved away.
import type { Client } from "../api/client";
import type { CategoryStat } from "../api/records";
import { categoryColors } from "../chart_colors";
import { settingKeys } from "../session.svelte";

export interface ColoredList {
  list: CategoryStat[];
  colors: Map<string, string>;
}

// One reading or change at a time: two screens loading at once would each give a new category a
// colour, and the later store could take back the colour the earlier one showed.
let turn: Promise<unknown> = Promise.resolve();
function inTurn<T>(step: () => Promise<T>): Promise<T> {
  const run = turn.then(step);
  turn = run.catch(() => {});
  return run;
}

// What each client's session last read or kept. The setting's reply is null both when nothing is
// stored and when its reading failed: once colours are known, a null keeps them rather than
// starting afresh, which would give the categories new colours and store them over the old.
const known = new WeakMap<Client, Map<string, string>>();

// A colour as the ring and the colour field write it; anything else stored there is no colour to
// keep, and its category is given one afresh.
const isColor = (value: unknown): value is string => typeof value === "string" && /^#[0-9a-f]{6}$/i.test(value);

function parseKept(text: string): Map<string, string> {
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null) return new Map();
    return new Map(Object.entries(value).filter((e): e is [string, string] => isColor(e[1])));
  } catch {
    return new Map();
  }
}

interface Reading {
  kept: Map<string, string>;
  // The settings hold these colours as read; otherwise they are the ones known before, and the
  // settings are to be given them.
  stored: boolean;
}

// Null when the settings cannot be read (the database locked meanwhile): nothing may be stored
// then, or the colours kept so far would be lost.
async function readKept(client: Client): Promise<Reading | null> {
  let text: string | null;
  try {
    text = await client.call("get_setting", { key: settingKeys.categoryColors });
  } catch {
    return null;
  }
  return text === null ? { kept: new Map(known.get(client)), stored: false } : { kept: parseKept(text), stored: true };
}

// A store that fails (the database locked meanwhile, a full disk) is not the user's concern:
// the same list and the colours kept before give the same colours again, and the next reading
// stores them.
async function storeKept(client: Client, kept: ReadonlyMap<string, string>): Promise<void> {
  const value = JSON.stringify(Object.fromEntries([...kept].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))));
  await client.call("set_setting", { key: settingKeys.categoryColors, value }).catch(() => {});
}

const sameEntries = (a: ReadonlyMap<string, string>, b: ReadonlyMap<string, string>) =>
  a.size === b.size && [...a].every(([name, color]) => b.get(name) === color);

// The category list with every category's colour. Stores when the kept colours change (a category
// came or went, or took a colour of the user's own) and when the settings gave none.
export function listCategories(client: Client): Promise<ColoredList> {
  return inTurn(async () => {
    const list = await client.call("categories_list");
    const reading = await readKept(client);
    const colors = categoryColors(list, reading?.kept ?? known.get(client));
    const next = new Map(list.filter((c) => !c.color).map((c) => [c.name, colors.get(c.name)!]));
    known.set(client, next);
    if (reading && !(reading.stored && sameEntries(next, reading.kept))) await storeKept(client, next);
    return { list, colors };
  });
}

// The colours known are those of the profile that was open: once its database is closed (a lock,
// a switch of profile, a reset) they are forgotten, so that a reading that replies null in the
// next session never stores them into another profile's settings.
export function forgetKeptColors(client: Client): Promise<void> {
  return inTurn(async () => {
    known.delete(client);
  });
}

// A renamed category takes its colour along, unless the new name is that of a category that
// keeps a colour already: then the rename merged the two.
export function keepColorThroughRename(client: Client, from: string, to: string): Promise<void> {
  return inTurn(async () => {
    const kept = (await readKept(client))?.kept;
    const color = kept?.get(from);
    if (!kept || !color || kept.has(to)) return;
    kept.delete(from);
    kept.set(to, color);
    known.set(client, kept);
    await storeKept(client, kept);
  });
}
