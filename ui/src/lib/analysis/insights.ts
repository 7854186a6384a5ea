// The rule-based insights of the analysis tab: the savings rate, budgets near or over their
// limit, and the largest spending category, for one month.
import type { MessageKey } from "../i18n/messages";
import type { BudgetLine, MonthSummary } from "../dashboard/stats";

export interface Insight {
  level: "good" | "info" | "warn";
  key: MessageKey;
  params: Record<string, string | number>;
}

export type Formatters = { money: (v: number) => string; percent: (v: number) => string };

export const kGoodSavingsRate = 0.2;

export function insights(summary: MonthSummary, budgets: readonly BudgetLine[], f: Formatters): Insight[] {
  const out: Insight[] = [];
  if (summary.savingsRate === null) {
    if (summary.expenses > 0) out.push({ level: "warn", key: "insight.noIncome", params: { expenses: f.money(summary.expenses) } });
  } else if (summary.savingsRate >= kGoodSavingsRate) {
    out.push({ level: "good", key: "insight.savingsGood", params: { rate: f.percent(summary.savingsRate), amount: f.money(summary.net) } });
  } else if (summary.savingsRate >= 0) {
    out.push({ level: "info", key: "insight.savingsLow", params: { rate: f.percent(summary.savingsRate), amount: f.money(summary.net) } });
  } else {
    out.push({ level: "warn", key: "insight.savingsNegative", params: { amount: f.money(-summary.net) } });
  }
  for (const b of budgets) {
    if (b.state === "ok") continue;
    const name = b.name;
    const params = { name, spent: f.money(b.spent), limit: f.money(b.limit) };
    if (!name) out.push({ level: "warn", key: b.state === "over" ? "insight.monthOver" : "insight.monthNear", params });
    else out.push({ level: "warn", key: b.state === "over" ? "insight.budgetOver" : "insight.budgetNear", params });
  }
  const top = summary.expensesByCategory[0];
  if (top && summary.expenses > 0) {
    out.push({
      level: "info",
      key: "insight.topCategory",
      params: { name: top.name, amount: f.money(top.amount), share: f.percent(top.amount / summary.expenses) },
    });
  }
  return out;
}
