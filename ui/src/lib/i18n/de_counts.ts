// German texts that hold a count: one form per plural category of the language, chosen by
// Intl.PluralRules; {count} is the count written in the language's number form.
import type { CountForms } from "./plural";

export const deCounts = {
  "count.bookings": { one: "{count} Buchung", other: "{count} Buchungen" },
  "count.transactions": { one: "{count} Transaktion", other: "{count} Transaktionen" },
  "count.goals": { one: "{count} Sparziel", other: "{count} Sparziele" },
  "count.categories": { one: "{count} Kategorie", other: "{count} Kategorien" },
  "count.months": { one: "{count} Monat", other: "{count} Monate" },
  "count.events": { one: "{count} Ereignis", other: "{count} Ereignisse" },
  "count.days": { one: "{count} Tag", other: "{count} Tage" },
  "count.times": { one: "{count}-mal", other: "{count}-mal" },

  "backups.cleaned": { one: "{count} ältere Sicherung gelöscht.", other: "{count} ältere Sicherungen gelöscht." },
  "export.done": { one: "{count} Transaktion exportiert.", other: "{count} Transaktionen exportiert." },
  "tx.count": { one: "{shown} von {count} Transaktion", other: "{shown} von {count} Transaktionen" },
  "cat.templateApplied": { one: "{count} Kategorie angelegt.", other: "{count} Kategorien angelegt." },
  "cat.renamed": { one: "{count} Buchung umbenannt.", other: "{count} Buchungen umbenannt." },
  "cat.merged": { one: "{count} Buchung verschoben.", other: "{count} Buchungen verschoben." },
  "cat.deleted": {
    one: "{count} Buchung nach „{fallback}“ verschoben.",
    other: "{count} Buchungen nach „{fallback}“ verschoben.",
  },
  "dash.bookings": { one: "{count} Buchung in diesem Monat", other: "{count} Buchungen in diesem Monat" },
  "import.rowsFound": { one: "{count} Buchung gefunden", other: "{count} Buchungen gefunden" },
  "import.duplicatesFound": {
    one: "Eine Buchung ist schon vorhanden und wurde abgewählt.",
    other: "{count} Buchungen sind schon vorhanden und wurden abgewählt.",
  },
  "import.skippedPending": { one: "{count} vorgemerkt", other: "{count} vorgemerkt" },
  "import.skippedZero": { one: "{count} mit Betrag 0", other: "{count} mit Betrag 0" },
  "import.chosen": { one: "{count} ausgewählt, Summe {sum}", other: "{count} ausgewählt, Summe {sum}" },
  "import.book": { one: "{count} Buchung übernehmen", other: "{count} Buchungen übernehmen" },
  "import.booked": { one: "{count} Buchung übernommen.", other: "{count} Buchungen übernommen." },
  "import.rulesSaved": { one: "{count} Importregel gemerkt.", other: "{count} Importregeln gemerkt." },
  "import.keepRules": { one: "{count} Importregel merken", other: "{count} Importregeln merken" },
  "rec.detected": { one: "{count} wiederkehrende Zahlung erkannt.", other: "{count} wiederkehrende Zahlungen erkannt." },
  "rec.everyDays": { one: "täglich", other: "alle {count} Tage" },
  "rec.more": { one: "und {count} weitere", other: "und {count} weitere" },
  "goal.monthlyNeed": {
    one: "Noch {amount} pro Monat für {count} Monat",
    other: "Noch {amount} pro Monat für {count} Monate",
  },
  "goal.linked": { one: "{count} verknüpfte Buchung ({amount})", other: "{count} verknüpfte Buchungen ({amount})" },
  "sim.basedOn": {
    one: "Aus deinem letzten Monat: im Schnitt {income} Einnahmen und {expenses} Ausgaben.",
    other: "Aus deinen letzten {count} Monaten: im Schnitt {income} Einnahmen und {expenses} Ausgaben.",
  },
  "sim.months": { one: "Zeitraum: {count} Monat", other: "Zeitraum: {count} Monate" },
  "sim.after": { one: "Nach {count} Monat", other: "Nach {count} Monaten" },
  "note.leadMinutes": { one: "{count} Minute vorher", other: "{count} Minuten vorher" },
  "note.leadHours": { one: "{count} Stunde vorher", other: "{count} Stunden vorher" },
  "note.leadDays": { one: "{count} Tag vorher", other: "{count} Tage vorher" },
} satisfies Record<string, CountForms>;
