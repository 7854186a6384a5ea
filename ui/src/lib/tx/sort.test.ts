import { describe, expect, it } from "vitest";
import type { Tx } from "../api/records";
import { sortTx, toggleSort, type SortState } from "./sort";

const tx = (id: number, date: string, desc: string, amount: number, type: "in" | "out", account_id = 1): Tx => ({
  id, date, desc, category: desc, amount, type, account_id, goal_id: 0,
});
const list = [
  tx(1, "2024-01-05", "Äpfel", 5, "out", 2),
  tx(2, "2024-01-05", "apfelsaft", 50, "in"),
  tx(3, "2024-01-07", "Brot", 3, "out"),
  tx(4, "2024-01-01", "Zeitung", 2, "out", 2),
];
const names = new Map([[1, "Girokonto"], [2, "Bargeld"]]);
const order = (state: SortState) =>
  sortTx(list, state, (id) => names.get(id) ?? "", new Intl.Collator("de")).map((t) => t.id);

describe("transaction order", () => {
  it.each([
    ["newest first, same day by newest id", { key: "date", dir: "desc" }, [3, 2, 1, 4]],
    ["oldest first", { key: "date", dir: "asc" }, [4, 1, 2, 3]],
    ["description by the language's collation", { key: "desc", dir: "asc" }, [1, 2, 3, 4]],
    ["amount counts expenses as negative", { key: "amount", dir: "desc" }, [2, 4, 3, 1]],
    ["account by name", { key: "account", dir: "asc" }, [1, 4, 3, 2]],
  ] as [string, SortState, number[]][])("%s", (_name, state, expected) => {
    expect(order(state)).toEqual(expected);
  });

  it("a second click turns the direction, another column starts in its natural one", () => {
    expect(toggleSort({ key: "date", dir: "desc" }, "date")).toEqual({ key: "date", dir: "asc" });
    expect(toggleSort({ key: "date", dir: "desc" }, "desc")).toEqual({ key: "desc", dir: "asc" });
    expect(toggleSort({ key: "desc", dir: "asc" }, "amount")).toEqual({ key: "amount", dir: "desc" });
  });

  it("leaves the given list as it was", () => {
    const before = list.map((t) => t.id);
    order({ key: "amount", dir: "asc" });
    expect(list.map((t) => t.id)).toEqual(before);
  });
});
