import { describe, expect, it } from "vitest";
import type { Tx, TxType } from "../api/records";
import { emptyFilter, filterTx, periodRange, sums, type TxFilter } from "./filter";

const tx = (id: number, date: string, desc: string, category: string, type: "in" | "out", account_id = 1): Tx => ({
  id, date, desc, category, amount: id * 10, type, account_id, goal_id: 0,
});
const list = [
  tx(1, "2023-12-31", "Silvester", "Freizeit", "out"),
  tx(2, "2024-01-01", "Miete Januar", "Wohnen", "out", 2),
  tx(3, "2024-01-31", "Gehalt", "Einkommen", "in"),
  tx(4, "2024-02-01", "REWE", "Lebensmittel", "out"),
  tx(5, "2024-02-29", "Gehalt", "Einkommen", "in", 2),
];
const ids = (f: Partial<TxFilter>, today = "2024-02-15") => filterTx(list, { ...emptyFilter, ...f }, today).map((t) => t.id);

describe("transaction filters", () => {
  it.each([
    ["nothing set", {}, [1, 2, 3, 4, 5]],
    ["text in description, any case", { text: "gehALT" }, [3, 5]],
    ["text in category", { text: "wohn" }, [2]],
    ["category", { category: "Einkommen" }, [3, 5]],
    ["account", { accountId: 2 }, [2, 5]],
    ["type", { type: "in" }, [3, 5]],
    ["this month, leap day included", { period: "thisMonth" }, [4, 5]],
    ["last month", { period: "lastMonth" }, [2, 3]],
    ["this year", { period: "thisYear" }, [2, 3, 4, 5]],
    ["custom, both ends inclusive", { period: "custom", from: "2024-01-31", to: "2024-02-01" }, [3, 4]],
    ["custom, open end", { period: "custom", from: "2024-02-01", to: "" }, [4, 5]],
    ["all together", { type: "out", accountId: 1, period: "thisYear" }, [4]],
  ] as [string, Partial<TxFilter>, number[]][])("%s", (_name, f, expected) => {
    expect(ids(f)).toEqual(expected);
  });

  it("last month of January is December of the year before", () => {
    expect(periodRange({ ...emptyFilter, period: "lastMonth" }, "2024-01-10")).toEqual({
      from: "2023-12-01",
      to: "2023-12-31",
    });
  });

  it("sums income and expenses apart", () => {
    expect(sums(list)).toEqual({ income: 80, expenses: 70 });
  });

  it("sums the amounts as the table shows them, to the cent", () => {
    const tx = (amount: number, type: TxType): Tx => ({ ...list[0], amount, type });
    // Shown as 0,01 € three times and 2,68 € twice; unrounded they would add to 0,02 € and 5,35 €.
    const shown = [tx(0.005, "in"), tx(0.005, "in"), tx(0.005, "in"), tx(2.675, "out"), tx(2.675, "out")];
    expect(sums(shown)).toEqual({ income: 0.03, expenses: 5.36 });
  });
});
