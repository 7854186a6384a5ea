// English texts that hold a count, with the forms of every key of the German table.
import type { deCounts } from "./de_counts";
import type { CountForms } from "./plural";

export const enCounts: Record<keyof typeof deCounts, CountForms> = {
  "count.bookings": { one: "{count} transaction", other: "{count} transactions" },
  "count.transactions": { one: "{count} transaction", other: "{count} transactions" },
  "count.goals": { one: "{count} savings goal", other: "{count} savings goals" },
  "count.categories": { one: "{count} category", other: "{count} categories" },
  "count.months": { one: "{count} month", other: "{count} months" },
  "count.events": { one: "{count} event", other: "{count} events" },
  "count.days": { one: "{count} day", other: "{count} days" },
  "count.times": { one: "once", other: "{count} times" },

  "backups.cleaned": { one: "{count} older backup deleted.", other: "{count} older backups deleted." },
  "export.done": { one: "{count} transaction exported.", other: "{count} transactions exported." },
  "tx.count": { one: "{shown} of {count} transaction", other: "{shown} of {count} transactions" },
  "cat.templateApplied": { one: "{count} category created.", other: "{count} categories created." },
  "cat.renamed": { one: "{count} transaction renamed.", other: "{count} transactions renamed." },
  "cat.merged": { one: "{count} transaction moved.", other: "{count} transactions moved." },
  "cat.deleted": { one: "{count} transaction moved to “{fallback}”.", other: "{count} transactions moved to “{fallback}”." },
  "dash.bookings": { one: "{count} transaction this month", other: "{count} transactions this month" },
  "import.rowsFound": { one: "{count} transaction found", other: "{count} transactions found" },
  "import.duplicatesFound": {
    one: "One transaction is already stored and was unticked.",
    other: "{count} transactions are already stored and were unticked.",
  },
  "import.skippedPending": { one: "{count} pending", other: "{count} pending" },
  "import.skippedZero": { one: "{count} with amount 0", other: "{count} with amount 0" },
  "import.chosen": { one: "{count} selected, total {sum}", other: "{count} selected, total {sum}" },
  "import.book": { one: "Import {count} transaction", other: "Import {count} transactions" },
  "import.booked": { one: "{count} transaction imported.", other: "{count} transactions imported." },
  "import.rulesSaved": { one: "{count} import rule remembered.", other: "{count} import rules remembered." },
  "import.keepRules": { one: "Remember {count} import rule", other: "Remember {count} import rules" },
  "rec.detected": { one: "{count} recurring payment detected.", other: "{count} recurring payments detected." },
  "rec.everyDays": { one: "daily", other: "every {count} days" },
  "rec.more": { one: "and {count} more", other: "and {count} more" },
  "goal.monthlyNeed": { one: "{amount} a month for {count} more month", other: "{amount} a month for {count} more months" },
  "goal.linked": { one: "{count} linked transaction ({amount})", other: "{count} linked transactions ({amount})" },
  "sim.basedOn": {
    one: "From your last month: on average {income} income and {expenses} expenses.",
    other: "From your last {count} months: on average {income} income and {expenses} expenses.",
  },
  "sim.months": { one: "Period: {count} month", other: "Period: {count} months" },
  "sim.after": { one: "After {count} month", other: "After {count} months" },
  "note.leadMinutes": { one: "{count} minute before", other: "{count} minutes before" },
  "note.leadHours": { one: "{count} hour before", other: "{count} hours before" },
  "note.leadDays": { one: "{count} day before", other: "{count} days before" },
};
