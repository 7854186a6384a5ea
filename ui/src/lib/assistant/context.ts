// What the assistant gets to know with a question: the user's figures (this month and the one
// before, the largest categories, budgets, goals, recurring payments) and the most recent
// exchanges, under the keys of the interface language, as one JSON text. Only what the user's
// own data says goes in; long answers of earlier exchanges are cut so the context stays small.
import type { ChatEntry, Goal, Recurring, Tx } from "../api/records";
import type { Lang } from "../i18n/messages";
import { budgetStatus, indexByMonth, monthSummary, shiftMonth, type MonthSummary } from "../dashboard/stats";

export const kRecentExchanges = 5;
export const kAnswerExcerpt = 600;

export interface ContextInput {
  lang: Lang;
  month: string; // "YYYY-MM", the current month
  txs: readonly Tx[];
  budgets: readonly [string, number][];
  goals: readonly Goal[];
  recurrings: readonly Recurring[];
  history: readonly ChatEntry[]; // newest first, as chat_get_all lists them
}

const round = (v: number) => Math.round(v * 100) / 100;

const keys = {
  de: {
    month: "monat", income: "einnahmen", expenses: "ausgaben", net: "ueberschuss", rate: "sparquote",
    balance: "kontostand", bookings: "buchungen", categories: "topKategorien", name: "name", amount: "betrag",
    current: "aktuellerMonat", previous: "vormonat", budgets: "budgets", limit: "limit", spent: "ausgegeben",
    goals: "sparziele", target: "ziel", saved: "gespart", deadline: "frist", recurring: "wiederkehrendeZahlungen",
    type: "typ", interval: "intervallTage", next: "naechsteZahlung", history: "letzteGespraeche",
    question: "frage", answer: "antwort", none: "keineDaten",
  },
  en: {
    month: "month", income: "income", expenses: "expenses", net: "surplus", rate: "savingsRate",
    balance: "balance", bookings: "bookings", categories: "topCategories", name: "name", amount: "amount",
    current: "currentMonth", previous: "previousMonth", budgets: "budgets", limit: "limit", spent: "spent",
    goals: "savingsGoals", target: "target", saved: "saved", deadline: "deadline", recurring: "recurringPayments",
    type: "type", interval: "intervalDays", next: "nextPayment", history: "recentConversation",
    question: "question", answer: "answer", none: "noData",
  },
} as const;

function excerpt(text: string, limit: number): string {
  return text.length <= limit ? text : text.slice(0, limit - 1) + "…";
}

export function buildContext(input: ContextInput): string {
  const k = keys[input.lang];
  const index = indexByMonth(input.txs);
  const month = (s: MonthSummary) => ({
    [k.month]: s.month,
    [k.income]: round(s.income),
    [k.expenses]: round(s.expenses),
    [k.net]: round(s.net),
    [k.rate]: s.savingsRate === null ? null : `${Math.round(s.savingsRate * 100)} %`,
    [k.balance]: round(s.balance),
    [k.bookings]: s.count,
    [k.categories]: s.expensesByCategory.slice(0, 5).map((c) => ({ [k.name]: c.name, [k.amount]: round(c.amount) })),
  });
  const current = monthSummary(index, input.month);
  const previous = monthSummary(index, shiftMonth(input.month, -1));
  const context: Record<string, unknown> = {};
  if (input.txs.length === 0) context[k.none] = true;
  context[k.current] = month(current);
  context[k.previous] = month(previous);
  context[k.budgets] = budgetStatus(current, input.budgets, null).map((b) => ({
    [k.name]: b.name,
    [k.limit]: round(b.limit),
    [k.spent]: round(b.spent),
  }));
  context[k.goals] = input.goals.map((g) => ({
    [k.name]: g.name,
    [k.target]: round(g.target),
    [k.saved]: round(g.current),
    [k.deadline]: g.deadline,
  }));
  context[k.recurring] = input.recurrings
    .filter((r) => r.active)
    .slice(0, 20)
    .map((r) => ({
      [k.name]: r.desc_pattern,
      [k.amount]: round(r.avg_amount),
      [k.type]: r.type,
      [k.interval]: r.interval_days,
      [k.next]: r.next_expected,
    }));
  context[k.history] = input.history
    .slice(0, kRecentExchanges)
    .reverse()
    .map((e) => ({ [k.question]: e.question, [k.answer]: excerpt(e.answer, kAnswerExcerpt) }));
  return JSON.stringify(context, null, 1);
}
