// What the monthly budgets' list shows: nothing until its first answer (the section says it is
// busy), the reason alone when the list could not be loaded, then its rows or the words that
// there are none. A failed load says nothing of the budgets, so it shows no "none" and no rows of
// an older answer either.
export type MonthlyListShown = "busy" | "failed" | "none" | "rows";

export function monthlyListShown(load: { loaded: boolean; error: string }, count: number): MonthlyListShown {
  if (load.error) return "failed";
  if (!load.loaded) return "busy";
  return count === 0 ? "none" : "rows";
}
