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

// Null when the settings cannot be read (the database locked meanwhile): nothing may be stored
// then, or the colours kept so far would be lost.
async function readKept(client: Client): Promise<Map<string, string> | null> {
  let text: string | null;
  try {
    text = await client.call("get_setting", { key: settingKeys.categoryColors });
  } catch {
    return null;
  }
  try {
    const value: unknown = JSON.parse(text ?? "{}");
    if (typeof value !== "object" || value === null) return new Map();
    return new Map(Object.entries(value).filter((e): e is [string, string] => typeof e[1] === "string"));
  } catch {
    return new Map();
  }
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

// The category list with every category's colour. Stores only when the kept colours change: a
// category came or went, or took a colour of the user's own.
export function listCategories(client: Client): Promise<ColoredList> {
  return inTurn(async () => {
    const list = await client.call("categories_list");
    const kept = await readKept(client);
    const colors = categoryColors(list, kept ?? new Map());
    const next = new Map(list.filter((c) => !c.color).map((c) => [c.name, colors.get(c.name)!]));
    if (kept && !sameEntries(next, kept)) await storeKept(client, next);
    return { list, colors };
  });
}

// A renamed category takes its colour along, unless the new name is that of a category that
// keeps a colour already: then the rename merged the two.
export function keepColorThroughRename(client: Client, from: string, to: string): Promise<void> {
  return inTurn(async () => {
    const kept = await readKept(client);
    const color = kept?.get(from);
    if (!kept || !color || kept.has(to)) return;
    kept.delete(from);
    kept.set(to, color);
    await storeKept(client, kept);
  });
}
