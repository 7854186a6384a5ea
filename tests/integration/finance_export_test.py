#!/usr/bin/env python3
"""End to end: the CSV, JSON and XLSX exports, byte for byte where the format is fixed."""

import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
import csv
import json
import os
import re
import zipfile
import xml.etree.ElementTree as ET

from finance_support import LOCKED, UTC_TIMESTAMP, FinanceCase, main, tx

BOM_AND_HEADER = b"\xef\xbb\xbfDatum;Beschreibung;Kategorie;Betrag;Typ\n"
SHEET_NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
XLSX_ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_csv(path):
    """The rows as a CSV reader set for ";" gives them, refusing anything malformed."""
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f, delimiter=";", strict=True))


def sheet_strings(path):
    """The texts of the first worksheet by cell reference, as stored: each "_xHHHH_" left in."""
    with zipfile.ZipFile(path) as book:
        shared = [
            "".join(t.text or "" for t in si.iter("{%s}t" % SHEET_NS["m"]))
            for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", SHEET_NS)
        ]
        sheet = ET.fromstring(book.read("xl/worksheets/sheet1.xml"))
    return {c.get("r"): shared[int(c.find("m:v", SHEET_NS).text)]
            for c in sheet.iter("{%s}c" % SHEET_NS["m"]) if c.get("t") == "s"}


def decoding_reader(stored):
    """What a reader that decodes the format's escapes shows: "_xHHHH_" is the character U+HHHH."""
    return XLSX_ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), stored)


def literal_reader(stored):
    """What a reader that knows only the escaped underscore shows: every other escape as it stands."""
    return stored.replace("_x005F_", "_")


class Exports(FinanceCase):
    def test_csv_bytes(self):
        c = self.unlocked()
        path = os.path.join(c.root, "export.csv")
        self.assertEqual(c.call("export_csv", {"path": path}).raw, "0")
        self.assertEqual(read_bytes(path), BOM_AND_HEADER)
        self.assertEqual(len(BOM_AND_HEADER), 43)

        c.ok("bulk_insert_tx", {"list": [
            tx("2024-01-05", "Miete; Januar", 1234.5, category="Wohnen"),
            tx("2024-03-01", "Zinsen", 0.125, "in", "Bank"),
            tx("2024-02-01", "=HYPERLINK(\"x\")", 1, category="@Tabelle"),
            tx("2024-02-02", "Zeile\r\neins\u2028zwei\u2029drei", 2, "in", "-Minus"),
        ]})
        c.ok("add_tx", {"tx": tx("2024-01-01", "+49 Telefon", -5, category="Telefon")})
        self.assertEqual(c.call("export_csv", {"path": path}).raw, "5")
        self.assertEqual(read_bytes(path).decode("utf-8"), BOM_AND_HEADER.decode("utf-8") +
                         "2024-03-01;Zinsen;Bank;0,12;in\n"
                         "2024-02-02;Zeile  eins zwei drei;'-Minus;2,00;in\n"
                         "2024-02-01;\"'=HYPERLINK(\"\"x\"\")\";'@Tabelle;-1,00;out\n"
                         "2024-01-05;Miete  Januar;Wohnen;-1234,50;out\n"
                         "2024-01-01;'+49 Telefon;Telefon;5,00;out\n")

        missing = os.path.join(c.root, "fehlt", "export.csv")
        self.assertEqual(c.err("export_csv", {"path": missing}),
                         "Datei konnte nicht geschrieben werden: No such file or directory (os error 2)")
        self.assertFalse(os.path.exists(os.path.dirname(missing)))
        self.assertEqual(sorted(os.listdir(c.root)).count("export.csv"), 1)
        self.assertEqual([n for n in os.listdir(c.root) if n.endswith(".tmp")], [], "no file is left behind")
        c.ok("db_lock")
        self.assertEqual(c.err("export_csv", {"path": path}), LOCKED)
        self.assertTrue(read_bytes(path).startswith(BOM_AND_HEADER), "a refused export leaves the file")
        self.assertEqual(c.finish(), 0)

    def test_csv_reads_back_in_a_csv_reader(self):
        c = self.unlocked()
        path = os.path.join(c.root, "export.csv")
        stored = [
            tx("2024-03-05", "\"offenes Zitat", 42.5, category="Bar"),
            tx("2024-03-04", "Sagte \"Hallo\"", -42.5, category="Geschenk \"Oma\""),
            tx("2024-03-03", "Ende\"", -7.25, "in", "Rückbuchung"),
            tx("2024-03-02", "\"\"", 3, "in", "\""),
            tx("2024-03-01", "Café 'Zur Post'", 0.5, category="Essen"),
        ]
        for record in stored:
            c.ok("add_tx", {"tx": record})
        self.assertEqual(c.call("export_csv", {"path": path}).raw, str(len(stored)))

        header, *rows = read_csv(path)
        self.assertEqual(header, ["Datum", "Beschreibung", "Kategorie", "Betrag", "Typ"])
        self.assertEqual([row[:3] + row[4:] for row in rows],
                         [[r["date"], r["desc"], r["category"], r["type"]] for r in stored])
        # A spreadsheet with German settings reads "," as the decimal mark.
        self.assertEqual([float(row[3].replace(",", ".")) for row in rows], [-42.5, 42.5, -7.25, 3, -0.5],
                         "each amount is the booking's effect, signed once")
        self.assertEqual(c.finish(), 0)

    def test_json_document(self):
        c = self.unlocked()
        path = os.path.join(c.root, "export.json")
        self.assertEqual(c.ok("export_json", {"path": path}), "0 Transaktionen, 0 Ziele, 0 Kategorien")
        text = read_bytes(path).decode("utf-8")
        self.assertRegex(text, r'^\{\n  "app": "Morvane",\n  "categories": \[\],\n  "exported_at": "[^"]+",\n'
                               r'  "goals": \[\],\n  "transactions": \[\],\n  "version": "1.0"\n\}$')
        self.assertRegex(json.loads(text)["exported_at"], UTC_TIMESTAMP)

        c.ok("add_tx", {"tx": tx("2024-03-01", "Miete \"März\"\n", 50, category="Wohnen", account_id=4, goal_id=1)})
        c.ok("add_goal", {"goal": {"name": "Urlaub", "target": 2000, "current": 12.5, "deadline": "2024-12-31",
                                   "goal_type": "trip", "milestones": "[1]"}})
        c.ok("categories_add", {"name": "Wohnen"})
        c.ok("categories_set_budget", {"name": "Essen", "budget": 300})
        self.assertEqual(c.ok("export_json", {"path": path}), "1 Transaktionen, 1 Ziele, 2 Kategorien")
        text = read_bytes(path).decode("utf-8")
        self.assertFalse(text.endswith("\n"))
        self.assertIn('    {\n      "budget": null,\n      "name": "Wohnen"\n    },\n', text)
        self.assertIn('      "amount": 50.0,\n      "category": "Wohnen",\n      "date": "2024-03-01",\n'
                      '      "desc": "Miete \\"März\\"\\n",\n      "id": 1,\n      "type": "out"\n', text)
        doc = json.loads(text)
        self.assertEqual(doc["goals"], [{"category": None, "current": 12.5, "deadline": "2024-12-31", "id": 1,
                                         "name": "Urlaub", "skip_months": None, "target": 2000.0}])
        self.assertEqual(doc["categories"], [{"budget": None, "name": "Wohnen"}, {"budget": 300.0, "name": "Essen"}])

        self.assertEqual(c.err("export_json", {"path": os.path.join(c.root, "fehlt", "x.json")}),
                         "Datei konnte nicht geschrieben werden: No such file or directory (os error 2)")
        self.assertEqual(c.finish(), 0)

    def test_xlsx_workbook_while_locked(self):
        c = self.start()
        path = os.path.join(c.root, "export.xlsx")
        with open(path, "w") as f:
            f.write("alt")
        rows = [["2024-03-01", 1234.5, None, True], [7, [1, 2], {"b": 1, "a": "x"}, "Text"]]
        args = {"path": path, "sheet": "Buchungen", "headers": ["Datum", "Betrag"], "rows": rows, "widths": [12, 20.5]}
        self.assertEqual(c.call("export_xlsx", args).raw, "2")
        with zipfile.ZipFile(path) as book:
            workbook = book.read("xl/workbook.xml").decode("utf-8")
            sheet = book.read("xl/worksheets/sheet1.xml").decode("utf-8")
            styles = book.read("xl/styles.xml").decode("utf-8")
            strings = book.read("xl/sharedStrings.xml").decode("utf-8")
        self.assertIn('name="Buchungen"', workbook)
        self.assertIn('formatCode="#,##0.00"', styles)
        self.assertIn("<b/>", styles)
        cells = dict(re.findall(r'<c r="([A-Z]+\d+)"([^>]*)', sheet))
        self.assertEqual(sorted(cells), ["A1", "A2", "A3", "B1", "B2", "B3", "C3", "D2", "D3"],
                         "the null cell stays empty")
        self.assertIn('t="b"', cells["D2"])
        self.assertIn("<v>1234.5</v>", sheet)
        self.assertIn("<v>7</v>", sheet)
        self.assertIn("<t>[1,2]</t>", strings)
        self.assertIn('<t>{"a":"x","b":1}</t>', strings)
        self.assertIn('<col min="2" max="2" width="21.28515625"', sheet, "width 20.5 in the writer's unit")

        self.assertEqual(c.call("export_xlsx", dict(args, rows=[])).raw, "0")
        self.assertEqual(c.err("export_xlsx", dict(args, sheet="x" * 32)),
                         "Worksheet name exceeds Excel's limit of 31 characters.")
        self.assertEqual(c.call("export_xlsx", dict(args, sheet="x" * 31, rows=[])).raw, "0")
        before = read_bytes(path)
        self.assertEqual(c.err("export_xlsx", dict(args, sheet="a/b")),
                         "Worksheet name cannot contain invalid characters: '[ ] : * ? / \\'")
        self.assertEqual(read_bytes(path), before, "a failed export keeps the earlier file")
        self.assertIn("invalid args `widths`", c.err("export_xlsx", dict(args, widths=["1"])))
        self.assertIn("invalid args `rows`", c.err("export_xlsx", dict(args, rows=[1])))
        self.assertEqual([n for n in os.listdir(c.root) if n.endswith(".tmp")], [])
        self.assertEqual(c.finish(), 0)

    def export_texts(self, c, path, headers, cases):
        """Exports a sheet "Buchungen" with one row per sent text of `cases` ((sent, read back)
        pairs); returns the call's arguments."""
        args = {"path": path, "sheet": "Buchungen", "headers": headers, "rows": [[sent] for sent, _ in cases],
                "widths": []}
        self.assertEqual(c.call("export_xlsx", args).raw, str(len(cases)))
        return args

    def test_xlsx_texts_read_back_as_sent(self):
        c = self.start()
        path = os.path.join(c.root, "export.xlsx")
        cases = [  # sent, read back
            ("Zeile eins\r\nZeile zwei\r", "Zeile eins\nZeile zwei\n"),
            ("\x0bSteuerzeichen\x07", "Steuerzeichen"),
            ("vor\x00nach\x1f", "vornach"),
            ("Tab\tund\nZeile", "Tab\tund\nZeile"),
            ("_x000D_ steht so da", "_x000D_ steht so da"),
            (["a\rb"], '["a\\rb"]'),
        ]
        self.export_texts(c, path, ["Datum\r\n", "Betrag\x07"], cases)

        stored = sheet_strings(path)
        expected = {"A1": "Datum\n", "B1": "Betrag"}
        expected.update({"A%d" % (row + 2): back for row, (_, back) in enumerate(cases)})
        for reader in (decoding_reader, literal_reader):
            with self.subTest(reader=reader.__name__):
                self.assertEqual({ref: reader(text) for ref, text in stored.items()}, expected)
        self.assertEqual(c.finish(), 0)

    def test_xlsx_every_part_parses(self):
        """Texts and headers holding characters XML cannot carry still give a workbook whose every
        part parses; a sheet name holding one is refused, and no file is left."""
        c = self.start()
        path = os.path.join(c.root, "export.xlsx")
        cases = [  # sent, read back
            ("vor\ufffenach", "vornach"),
            ("Ende\uffff", "Ende"),
            ("\ufffe\uffff\x01", ""),
            ("\ufdd0 \ufffd \U0010ffff bleiben", "\ufdd0 \ufffd \U0010ffff bleiben"),
            (["\uffff"], '[""]'),
        ]
        args = self.export_texts(c, path, ["Datum\ufffe", "\uffffBetrag"], cases)
        with zipfile.ZipFile(path) as book:
            for name in book.namelist():
                if name.endswith((".xml", ".rels")):
                    with self.subTest(part=name):
                        ET.fromstring(book.read(name))  # raises on a part that is not well-formed
        stored = {ref: decoding_reader(text) for ref, text in sheet_strings(path).items()}
        expected = {"A1": "Datum", "B1": "Betrag"}
        expected.update({"A%d" % (row + 2): back for row, (_, back) in enumerate(cases) if back})
        self.assertEqual(stored, expected)

        os.remove(path)
        for sheet in ("Buch\x01ungen", "Buchungen\t", "Buchungen\ufffe", "\uffff"):
            with self.subTest(sheet=sheet):
                self.assertEqual(c.err("export_xlsx", dict(args, sheet=sheet)),
                                 "Worksheet name cannot contain control characters or the characters U+FFFE and U+FFFF.")
                self.assertEqual(os.listdir(c.root).count("export.xlsx"), 0)
                self.assertEqual([n for n in os.listdir(c.root) if n.endswith(".tmp")], [])
        self.assertEqual(c.finish(), 0)


if __name__ == "__main__":
    main()
