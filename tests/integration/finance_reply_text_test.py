#!/usr/bin/env python3
"""End to end: the exact text of the finance replies and of the bulk import's rejections.

Replies are compared byte for byte (escapes, text beyond ASCII, every number form), and the
request lines are written by hand where a JSON library would not write them (repeated keys,
spacing, escapes), because the import's list is read straight from the line's text.
"""

import datetime
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree

from finance_support import FinanceCase, main, tx

# (date, desc as sent, desc as the reply writes it, category, amount, type, amount as written)
ROWS = [
    ("2024-03-01", 'Quote " back\\slash\nline\ttab\x01\x1f/\x7f', 'Quote \\" back\\\\slash\\nline\\ttab\\u0001\\u001f/\x7f',
     "Essen", 12.5, "out", "12.5"),
    ("2024-03-02", "Café ⟶ 😀 \u2028 end", "Café ⟶ 😀 \u2028 end", "Ünïcödé", 100, "in", "100.0"),
    ("2024-03-03", "tenth", "tenth", "Zehntel", 0.1, "out", "0.1"),
    ("2024-03-04", "largest", "largest", "Groß", 10000000, "in", "10000000.0"),
    ("2024-03-05", "tiny", "tiny", "Klein", 0.00001, "out", "0.00001"),
    ("2024-03-06", "tinier", "tinier", "Kleiner", 0.000001, "out", "1e-6"),
    ("2024-03-07", "sum", "sum", "Summe", 0.30000000000000004, "out", "0.30000000000000004"),
    ("2024-03-08", "digits", "digits", "Essen", 1234567.891, "out", "1234567.891"),
]


def written(row_id, row):
    date, _, desc, category, _, kind, amount = row
    return ('{"id":%d,"date":"%s","desc":"%s","category":"%s","amount":%s,"type":"%s","account_id":0,"goal_id":0}'
            % (row_id, date, desc, category, amount, kind))


class ReplyText(FinanceCase):
    def test_lists_keep_their_exact_text(self):
        c = self.unlocked()
        stored = c.call("bulk_insert_tx", {"list": [tx(r[0], r[1], r[4], r[5], r[3]) for r in ROWS]})
        self.assertEqual(stored.raw, "[" + ",".join(written(i + 1, r) for i, r in enumerate(ROWS)) + "]")
        self.assertEqual(c.call("get_all_tx").raw,
                         "[" + ",".join(written(i + 1, r) for i, r in reversed(list(enumerate(ROWS)))) + "]",
                         "newest date first")
        self.assertEqual(c.call("categories_list").raw,
                         '[{"name":"Essen","count":2,"total_in":0.0,"total_out":1234580.391,"color":""},'
                         '{"name":"Groß","count":1,"total_in":10000000.0,"total_out":0.0,"color":""},'
                         '{"name":"Klein","count":1,"total_in":0.0,"total_out":0.00001,"color":""},'
                         '{"name":"Kleiner","count":1,"total_in":0.0,"total_out":1e-6,"color":""},'
                         '{"name":"Summe","count":1,"total_in":0.0,"total_out":0.30000000000000004,"color":""},'
                         '{"name":"Zehntel","count":1,"total_in":0.0,"total_out":0.1,"color":""},'
                         '{"name":"Ünïcödé","count":1,"total_in":100.0,"total_out":0.0,"color":""}]')
        self.assertEqual(c.finish(), 0)

    def test_detected_payments_keep_their_exact_text(self):
        c = self.unlocked()
        today = datetime.datetime.now(datetime.timezone.utc).date()
        days = [today - datetime.timedelta(days=30 * k) for k in (3, 2, 1, 0)]
        c.ok("bulk_insert_tx", {"list": [tx(d.isoformat(), "Miete Wohnung %d/24" % i, 850, category="Wohnen")
                                         for i, d in enumerate(days)]})
        expected = ('[{"id":0,"desc_pattern":"miete wohnung","category":"Wohnen","avg_amount":850.0,"type":"out",'
                    '"interval_days":30,"last_seen":"%s","next_expected":"%s","confidence":1.0,"active":true,'
                    '"account_id":0,"paused_until":null}]'
                    % (days[-1].isoformat(), (days[-1] + datetime.timedelta(days=30)).isoformat()))
        self.assertEqual(c.call("recurrings_detect").raw, expected)
        self.assertEqual(c.finish(), 0)


class BulkArgumentText(FinanceCase):
    """The import's list is read from the line's text: its rejections read as for any argument."""

    def line(self, console, args_text):
        request_id = console.next_id
        console.next_id += 1
        console.send_line('{"id":%d,"cmd":"bulk_insert_tx","args":%s}' % (request_id, args_text))
        return console.wait_reply(request_id, "bulk_insert_tx")

    def test_rejections_name_the_argument_and_the_first_fault(self):
        c = self.unlocked()
        prefix = "invalid args `list` for command `bulk_insert_tx`: "
        good = '{"date":"2024-03-01","desc":"Miete","category":"Wohnen","amount":850,"type":"out"}'
        cases = [
            ('{}', prefix + "command bulk_insert_tx missing required key list"),
            ('{"items":[]}', prefix + "command bulk_insert_tx missing required key list"),
            ('{"list":{"a":1}}', prefix + "invalid type: map, expected a sequence"),
            ('{"list":"[]"}', prefix + 'invalid type: string "[]", expected a sequence'),
            ('{"list":[%s,{"date":"d","desc":"x","category":"c","amount":"1","type":5}]}' % good,
             prefix + 'invalid type: string "1", expected f64'),
            ('{"list":[%s,{"desc":"x","category":"c","amount":1}]}' % good, prefix + "missing field `date`"),
            ('{"list":[{"date":"d","desc":"x","category":"c","amount":1,"type":"t","id":2.0}]}',
             prefix + "invalid type: floating point `2.0`, expected i64"),
            ('{"list":[{"date":"d","desc":"x","category":"c","amount":1,"type":"t","account_id":9223372036854775808}]}',
             prefix + "invalid value: integer `9223372036854775808`, expected i64"),
            ('{"list":[[1,"d","x","c",1]]}', prefix + "invalid length 5, expected struct Tx with 8 elements"),
            ('{"list":[null]}', prefix + "invalid type: null, expected struct Tx"),
            ('{"list":[%s],"list":7}' % good, prefix + "invalid type: integer `7`, expected a sequence"),
        ]
        for args_text, error in cases:
            reply = self.line(c, args_text)
            self.assertFalse(reply.ok, args_text)
            self.assertEqual(reply.value, error, args_text)
        self.assertEqual(c.call("get_all_tx").raw, "[]", "no rejected list stores a row")

        spaced = ('{ "list" : [ {"desc":"Mi\\u0065te","amount":8.5e2,"date":"2024-03-01","type":"out",'
                  '"category":"Wohnen","note":{"x":"]}","y":[[{}]]},"amount":850.25} ] , "list2": 1 }')
        reply = self.line(c, spaced)
        self.assertTrue(reply.ok, reply.value)
        self.assertEqual(reply.raw, '[{"id":1,"date":"2024-03-01","desc":"Miete","category":"Wohnen","amount":850.25,'
                                    '"type":"out","account_id":0,"goal_id":0}]',
                         "spacing and escapes mean nothing; the last of repeated keys counts")

        c.send_line('{"id":99,"cmd":"bulk_insert_tx","args":{"list":[%s,]}}' % good)
        self.assertEqual(c.wait_reply(None, "the malformed line").value, "malformed line: not valid JSON")
        self.assertEqual(len(c.ok("get_all_tx")), 1, "a line that is no JSON runs nothing")
        self.assertEqual(c.finish(), 0)


if __name__ == "__main__":
    main()
