// statement_fixtures.h: statement texts made up for the tests, the fuzz seeds and the benchmarks.
#pragma once

#include <cstdio>
#include <string>

namespace morvane::testing_statements {

// A current account and a savings account in one statement. As a whole it does not reconcile
// (the last opening balance is the savings account's); each account does.
inline const char kTwoAccounts[] =
    "Musterbank AG\n"
    "Kontoauszug 01.12.2023 – 31.01.2024\n"
    "\n"
    "Girokonto\n"
    "IBAN DE89 3704 0044 0532 0130 00\n"
    "Alter Kontostand 1.000,00 H\n"
    "15.12. Lastschrift Miete 850,00 S\n"
    "EREF: 2023-12-MIETE\n"
    "20.12. Gutschrift Gehalt 2.000,00 H\n"
    "05.01. Kartenzahlung Supermarkt 50,00 S\n"
    "Neuer Kontostand 2.100,00 H\n"
    "\n"
    "Tagesgeld\n"
    "IBAN DE02 1203 0000 0000 2020 51\n"
    "Alter Kontostand 5.000,00 H\n"
    "31.12. Zinsen 12,50 H\n"
    "Neuer Kontostand 5.012,50 H\n";

// A one-account statement of `pages` pages with `per_page` bookings each, every booking with a
// reference line below it unless `references` is false; it reconciles. Each page starts with a
// line holding "Seite".
inline std::string generated_statement(int pages, int per_page, bool references = true) {
  std::string text = "Musterbank AG\nIBAN DE89 3704 0044 0532 0130 00\nKontoauszug 01.01.2024 – 31.12.2024\n";
  long cents = 100000;
  char line[160];
  std::snprintf(line, sizeof line, "Alter Kontostand %ld,%02ld H\n", cents / 100, cents % 100);
  text += line;
  for (int p = 0; p < pages; ++p) {
    std::snprintf(line, sizeof line, "Buchungstag  Text  Betrag  Seite %d\n", p + 1);
    text += line;
    for (int b = 0; b < per_page; ++b) {
      int n = p * per_page + b;
      int month = 1 + (n * 12) / (pages * per_page);
      long amount = 1000 + (n * 7919) % 90000;
      bool credit = n % 5 == 0;
      cents += credit ? amount : -amount;
      std::snprintf(line, sizeof line, "%02d.%02d. %s Nr. %d %ld,%02ld %s\n", 1 + n % 28, month,
                    credit ? "Gutschrift Erstattung" : "Lastschrift Versandhandel", n, amount / 100, amount % 100,
                    credit ? "H" : "S");
      text += line;
      if (!references) continue;
      std::snprintf(line, sizeof line, "EREF: REF-%06d Kundennummer %d\n", n, 4000 + n);
      text += line;
    }
  }
  std::snprintf(line, sizeof line, "Neuer Kontostand %ld,%02ld %s\n", (cents < 0 ? -cents : cents) / 100,
                (cents < 0 ? -cents : cents) % 100, cents < 0 ? "S" : "H");
  text += line;
  return text;
}

}  // namespace morvane::testing_statements
