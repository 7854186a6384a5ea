#!/usr/bin/env python3
"""End to end through `morvane --console`: the statement imports pdf_parse_text, pdf_parse_layout
and pdf_parse. python3 statement_import_test.py <morvane> [TestCase ...]."""

import json
import os
import sys
import unittest

sys.dont_write_bytecode = True  # no cache files in the source tree
import console_test  # noqa: E402
from console_test import ConsoleCase  # noqa: E402

EMPTY_RESULT = '{"items":[],"saldo":"unknown","skipped":{"pending":0,"zero":0},"accounts":[],"account_key":""}'

STATEMENT = [
    "Musterbank AG",
    "IBAN DE89 3704 0044 0532 0130 00",
    "Kontoauszug 01.12.2023 – 31.01.2024",
    "Alter Kontostand      1.000,00 H",
    "28.12.   Lastschrift Miete         850,00 S",
    "30.12.   Gutschrift Gehalt       2.000,00 H",
    "03.01.   Kartenzahlung €            50,00 S",
    "",
    "Neuer Kontostand      2.100,00 H",
]


def pdf_document(pages):
    """A PDF 1.4 with Helvetica in WinAnsi, one line of text per list entry; runs of two blanks
    start a piece further right, so printed columns stay apart."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    kids = []
    for lines in pages:
        content = b"BT /F1 10 Tf\n"
        for row, line in enumerate(lines):
            text = line.encode("cp1252", "replace")
            column = 0
            for piece in text.split(b"  "):
                if piece.strip():
                    escaped = piece.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")
                    content += b"1 0 0 1 %.1f %.1f Tm (%s) Tj\n" % (40 + 6 * column, 800 - 14 * row, escaped)
                column += len(piece) + 2
        content += b"ET\n"
        kids.append(len(objects) + 1)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >>"
                       b" /Contents %d 0 R >>" % (len(objects) + 2))
        objects.append(b"<< /Length %d >>\nstream\n%sendstream" % (len(content), content))
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), len(kids))
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def cell(text, x1, width=40):
    return {"t": text, "x0": x1 - width, "x1": x1}


class StatementImport(ConsoleCase):
    def write_pdf(self, console, name, pages):
        path = os.path.join(console.root, name)
        with open(path, "wb") as f:
            f.write(pdf_document(pages))
        return path

    def test_text_import_needs_no_database_and_keeps_the_reply_text(self):
        c = self.start()
        self.assertEqual(c.call("pdf_parse_text", {"text": ""}).raw, EMPTY_RESULT)
        reply = c.call("pdf_parse_text", {"text": "\n".join(STATEMENT)})
        self.assertTrue(reply.ok, reply.value)
        self.assertTrue(reply.raw.startswith('{"items":[{"date":"2023-12-28","desc":"Lastschrift Miete",'
                                             '"amount":850.0,"type":"out","raw":'), reply.raw)
        self.assertEqual(reply.value["saldo"], "ok")
        self.assertEqual(reply.value["account_key"], "DE89370400440532013000")
        self.assertEqual([row["date"] for row in reply.value["items"]], ["2023-12-28", "2023-12-30", "2024-01-03"])
        self.assertEqual(c.err("pdf_parse_text", {}),
                         "invalid args `text` for command `pdf_parse_text`: command pdf_parse_text missing required key text")
        self.assertEqual(c.err("pdf_parse_text", {"text": 5}),
                         "invalid args `text` for command `pdf_parse_text`: invalid type: integer `5`, expected a string")

    def test_layout_import_reads_both_forms_and_names_argument_errors(self):
        c = self.start()
        self.assertEqual(c.call("pdf_parse_layout", {"pages": []}).raw, EMPTY_RESULT)
        pages = [{"rows": [
            {"cells": [cell("Alter Kontostand", 150), cell("100,00", 500)]},
            [0, 12, False, [["05.03.2024", 20, 60], ["Einkauf", 80, 300], ["30,00", 460, 500], ["130,00", 560, 600]]],
            {"gap": True, "cells": [cell("Neuer Kontostand", 150), cell("130,00", 500)], "font": "Helvetica"},
        ]}]
        result = c.ok("pdf_parse_layout", {"pages": pages})
        self.assertEqual(len(result["items"]), 1)
        self.assertEqual(result["items"][0]["type"], "in", "the printed balance turns the direction")
        self.assertEqual(result["saldo"], "ok")
        prefix = "invalid args `pages` for command `pdf_parse_layout`: "
        self.assertEqual(c.err("pdf_parse_layout", {"pages": [[[[1, 2, True]]]]}),
                         prefix + "invalid length 3, expected struct LayoutRow with 4 elements")
        self.assertEqual(c.err("pdf_parse_layout", {"pages": [{"rows": [{"cells": [{"t": "a", "x0": "1", "x1": 2}]}]}]}),
                         prefix + 'invalid type: string "1", expected f64')
        self.assertEqual(c.err("pdf_parse_layout", {"pages": [{}]}), prefix + "missing field `rows`")

    def test_pdf_import_and_its_failure_texts(self):
        c = self.start()
        statement = self.write_pdf(c, "auszug.pdf", [STATEMENT[:5], ["Seite 2 von 2"] + STATEMENT[5:]])
        no_bookings = self.write_pdf(c, "info.pdf", [["Kontoinformation", "Limit 1,234.56"]])
        not_pdf = os.path.join(c.root, "notiz.pdf")
        with open(not_pdf, "w") as f:
            f.write("02.01. Miete 850,00 S\n")

        # Task commands answer when they end; all of them are in flight at once here.
        ids = [c.send({"cmd": "pdf_parse", "args": {"path": path}})
               for path in (statement, no_bookings, not_pdf, os.path.join(c.root, "fehlt.pdf"))]
        self.assertEqual(c.ok("app_platform"), "linux")
        replies = [c.wait_reply(request_id, "pdf_parse") for request_id in ids]

        self.assertTrue(replies[0].ok, replies[0].value)
        self.assertEqual(len(replies[0].value["items"]), 3)
        self.assertEqual(replies[0].value["items"][2]["desc"], "Kartenzahlung €")
        self.assertEqual(replies[0].value["saldo"], "ok")
        self.assertEqual(replies[0].value["accounts"], [])
        self.assertFalse(replies[1].ok)
        self.assertTrue(replies[1].value.startswith("REGEX_FAILED|Kontoinformation\n"), replies[1].value)
        self.assertIn("1,234.56", replies[1].value, "the text comes back as printed")
        self.assertEqual(replies[2].value, "REGEX_FAILED|")
        self.assertEqual(replies[3].value, "REGEX_FAILED|")
        self.assertEqual(c.err("pdf_parse", {"path": None}),
                         "invalid args `path` for command `pdf_parse`: invalid type: null, expected a string")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: statement_import_test.py <morvane> [TestCase ...]")
    console_test.MORVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
