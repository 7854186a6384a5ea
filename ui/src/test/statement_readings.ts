// What the native side replied for two statements made by an office suite: the reading of the
// PDF's text (pdf_parse) and of its rendered pages (pdf_parse_layout). The first has unsigned
// debit and credit columns and a debit whose text holds an income word ("Sollzinsen"); the
// second starts its lines with a booking and value date pair ("02.12./02.12."). Their text
// readings do not add up; their layout readings do.
import type { PdfParseResult } from "../lib/api/records";

export const debitCreditColumns: { text: PdfParseResult; layout: PdfParseResult } = {
  text: {
    items: [
      { date: "2024-10-01", desc: "Miete Oktober Wohnungsbau eG", amount: 850, type: "out", raw: "Miete Oktober Wohnungsbau eG         850,00" },
      { date: "2024-10-15", desc: "Gehalt Oktober Muster GmbH", amount: 2400, type: "in", raw: "Gehalt Oktober Muster GmbH                     2.400,00" },
      { date: "2024-11-03", desc: "Lastschrift Stadtwerke Abschlag", amount: 70, type: "out", raw: "Lastschrift Stadtwerke Abschlag       70,00" },
      { date: "2024-11-15", desc: "Gehalt November Muster GmbH", amount: 2400, type: "in", raw: "Gehalt November Muster GmbH                    2.400,00" },
      { date: "2024-12-02", desc: "Kartenzahlung Supermarkt", amount: 123.45, type: "out", raw: "Kartenzahlung Supermarkt             123,45" },
      { date: "2024-12-31", desc: "Rechnungsabschluss Sollzinsen", amount: 4.12, type: "in", raw: "Rechnungsabschluss Sollzinsen           4,12" },
    ],
    saldo: "mismatch",
    skipped: { pending: 0, zero: 0 },
    accounts: [],
    account_key: "DE89370400440532013000",
  },
  layout: {
    items: [
      { date: "2024-10-01", desc: "Miete Oktober Wohnungsbau eG", amount: 850, type: "out", raw: "01.10.2024   Miete Oktober Wohnungsbau eG   850,00" },
      { date: "2024-10-15", desc: "Gehalt Oktober Muster GmbH", amount: 2400, type: "in", raw: "15.10.2024   Gehalt Oktober Muster GmbH   2.400,00" },
      { date: "2024-11-03", desc: "Lastschrift Stadtwerke Abschlag", amount: 70, type: "out", raw: "03.11.2024   Lastschrift Stadtwerke Abschlag   70,00" },
      { date: "2024-11-15", desc: "Gehalt November Muster GmbH", amount: 2400, type: "in", raw: "15.11.2024   Gehalt November Muster GmbH   2.400,00" },
      { date: "2024-12-02", desc: "Kartenzahlung Supermarkt", amount: 123.45, type: "out", raw: "02.12.2024   Kartenzahlung Supermarkt   123,45" },
      { date: "2024-12-31", desc: "Rechnungsabschluss Sollzinsen", amount: 4.12, type: "out", raw: "31.12.2024   Rechnungsabschluss Sollzinsen   4,12" },
    ],
    saldo: "ok",
    skipped: { pending: 0, zero: 0 },
    accounts: [],
    account_key: "DE89370400440532013000",
  },
};

export const datePairs: { text: PdfParseResult; layout: PdfParseResult } = {
  text: {
    items: [
      { date: "2024-12-04", desc: "05.12./05.12. Kartenzahlung Bäckerei Korn", amount: 4.2, type: "out", raw: "05.12./05.12.       Kartenzahlung Bäckerei Korn 04.12.2024          -4,20" },
    ],
    saldo: "mismatch",
    skipped: { pending: 0, zero: 0 },
    accounts: [],
    account_key: "DE02120300000000202051",
  },
  layout: {
    items: [
      { date: "2024-12-02", desc: "Lastschrift Stadtwerke Abschlag Dezember", amount: 70, type: "out", raw: "02.12./02.12.   Lastschrift Stadtwerke Abschlag Dezember   -70,00" },
      { date: "2024-12-03", desc: "Miete Dezember Wohnungsbau eG", amount: 850, type: "out", raw: "03.12./03.12.   Miete Dezember Wohnungsbau eG   -850,00" },
      { date: "2024-12-05", desc: "Kartenzahlung Bäckerei Korn 04.12.2024", amount: 4.2, type: "out", raw: "05.12./05.12.   Kartenzahlung Bäckerei Korn 04.12.2024   -4,20" },
      { date: "2024-12-09", desc: "Lastschrift Telefon GmbH", amount: 39.99, type: "out", raw: "09.12./09.12.   Lastschrift Telefon GmbH   -39,99" },
      { date: "2024-12-13", desc: "Überweisung Versicherung AG", amount: 112.3, type: "out", raw: "13.12./13.12.   Überweisung Versicherung AG   -112,30" },
      { date: "2024-12-16", desc: "Gehalt Dezember Muster GmbH", amount: 2400, type: "in", raw: "16.12./16.12.   Gehalt Dezember Muster GmbH   2.400,00" },
      { date: "2024-12-18", desc: "Kartenzahlung Drogerie", amount: 18.75, type: "out", raw: "18.12./18.12.   Kartenzahlung Drogerie   -18,75" },
      { date: "2024-12-20", desc: "Dauerauftrag Sparen", amount: 200, type: "out", raw: "20.12./20.12.   Dauerauftrag Sparen   -200,00" },
      { date: "2024-12-23", desc: "Gutschrift Erstattung Krankenkasse", amount: 45.6, type: "in", raw: "23.12./23.12.   Gutschrift Erstattung Krankenkasse   45,60" },
      { date: "2024-12-30", desc: "Kartenzahlung Tankstelle", amount: 61.1, type: "out", raw: "30.12./30.12.   Kartenzahlung Tankstelle   -61,10" },
    ],
    saldo: "ok",
    skipped: { pending: 0, zero: 0 },
    accounts: [],
    account_key: "DE02120300000000202051",
  },
};
