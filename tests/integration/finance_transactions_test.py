#!/usr/bin/env python3
"""End to end: transactions, bulk insertion, the duplicate check and accounts."""

import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
import re

from finance_support import LOCKED, FinanceCase, main, tx


class Transactions(FinanceCase):
    def test_add_list_update_delete_and_link(self):
        c = self.unlocked()
        self.assertEqual(c.call("get_all_tx").raw, "[]")
        added = c.call("add_tx", {"tx": tx("2024-03-01", "Miete", 850, category="Wohnen", id=99)})
        self.assertEqual(added.raw, '{"id":1,"date":"2024-03-01","desc":"Miete","category":"Wohnen","amount":850.0,'
                                    '"type":"out","account_id":0,"goal_id":0}')
        again = c.ok("add_tx", {"tx": tx("2024-03-01", "Miete", 850, category="Wohnen")})
        self.assertEqual(again["id"], 2, "the same argument makes a second row")
        c.ok("add_tx", {"tx": tx("2024-04-02", "Lohn", 2500.5, "in", "Gehalt", account_id=3, goal_id=4)})
        c.ok("add_tx", {"tx": tx("2023-12-24", "Geschenk", -20, category="Sonstiges")})
        self.assertEqual([t["date"] for t in c.ok("get_all_tx")], ["2024-04-02", "2024-03-01", "2024-03-01",
                                                                   "2023-12-24"], "newest date first")
        self.assertEqual(c.ok("get_all_tx")[-1]["amount"], -20, "a negative amount is stored as sent")

        self.assertTrue(c.err("add_tx", {"tx": tx("2024-03-01", "x", 1, "In")}).startswith("CHECK constraint failed"))
        self.assertEqual(len(c.ok("get_all_tx")), 4)

        changed = tx("2024-03-05", "Miete März", 860, category="Wohnen", id=1, account_id=2)
        self.assertEqual(c.ok("update_tx", {"tx": changed}), dict(changed, goal_id=0))
        self.assertEqual(c.ok("update_tx", {"tx": changed})["id"], 1, "equal values still count as a match")
        self.assertEqual(c.err("update_tx", {"tx": tx("2024-03-05", "x", 1, id=77)}), "Keine Transaktion mit ID 77 gefunden.")
        self.assertEqual(c.err("update_tx", {"tx": tx("2024-03-05", "x", 1)}), "Keine Transaktion mit ID 0 gefunden.")
        self.assertEqual(c.err("update_tx", {"tx": tx("2024-03-05", "x", 1, id=-5)}), "Keine Transaktion mit ID -5 gefunden.")

        self.assertEqual(c.call("tx_set_goal", {"txId": 1, "goalId": 9}).raw, "null")
        self.assertEqual(c.call("tx_set_goal", {"txId": 555, "goalId": 9}).raw, "null")
        stored = {t["id"]: t for t in c.ok("get_all_tx")}
        self.assertEqual(stored[1]["goal_id"], 9)
        self.assertEqual(stored[1]["account_id"], 2)

        self.assertEqual(c.call("delete_tx", {"id": 2}).raw, "null")
        self.assertEqual(c.call("delete_tx", {"id": 2}).raw, "null", "no row is no error")
        self.assertIn("invalid args `id` for command `delete_tx`", c.err("delete_tx", {"id": 5.0}))
        self.assertIn("invalid args `tx` for command `add_tx`", c.err("add_tx", {}))
        self.assertEqual(sorted(stored), [1, 2, 3, 4])
        self.assertEqual(sorted(t["id"] for t in c.ok("get_all_tx")), [1, 3, 4])
        self.assertEqual(c.ok("add_tx", {"tx": tx("2024-05-01", "Neu", 1)})["id"], 5, "ids are never given twice")

        c.ok("db_lock")
        for command, args in (("get_all_tx", None), ("add_tx", {"tx": tx("2024-01-01", "x", 1)}),
                              ("delete_tx", {"id": 1}), ("tx_set_goal", {"txId": 1, "goalId": 0})):
            self.assertEqual(c.err(command, args), LOCKED, command)
        self.assertEqual(c.finish(), 0)


class BulkInsert(FinanceCase):
    def test_valid_rows_stored_in_order_and_invalid_ones_logged(self):
        c = self.unlocked()
        self.assertEqual(c.call("bulk_insert_tx", {"list": []}).raw, "[]")
        self.assertEqual(self.log_lines(c, "bulk_insert_tx"), [], "an empty list writes no log line")

        rows = [tx("2024-03-15", "REWE Markt", 23.4), tx("2024-3-15", "kurz", 5),
                tx("2024-03-16", " Tankstelle ", 60, goal_id=5), tx("2024-03-17", "Bäcker\nam Markt ⟶ eine sehr lange "
                                                                    "Beschreibung", 0),
                tx("é123-01-2", "Lohn", 10000000, "in")]
        stored = c.ok("bulk_insert_tx", {"list": rows})
        self.assertEqual([r["desc"] for r in stored], ["REWE Markt", " Tankstelle ", "Lohn"])
        self.assertEqual([r["id"] for r in stored], [1, 2, 3])
        self.assertEqual(stored[1]["goal_id"], 5, "the reply keeps the element's goal")
        self.assertEqual(stored[0]["account_id"], 0)
        by_id = {t["id"]: t for t in c.ok("get_all_tx")}
        self.assertEqual(by_id[2]["goal_id"], 0, "the goal is not stored")
        self.assertEqual(by_id[2]["desc"], " Tankstelle ", "stored untrimmed")

        log = self.log_lines(c, "bulk_insert_tx")
        self.assertEqual(log, [
            ("ERROR", "Skipped invalid tx: date=2024-3-15, desc=kurz, amount=5, type=out"),
            ("ERROR", "Skipped invalid tx: date=2024-03-17, desc=Bäcker am Markt ⟶ eine sehr la, amount=0, type=out"),
            ("INFO", "3 of 5 items imported, 2 skipped due to validation"),
        ])

        again = c.ok("bulk_insert_tx", {"list": [tx("2024-03-15", "REWE Markt", 23.4)]})
        self.assertEqual(again[0]["id"], 4, "a row equal to a stored one is stored again")
        self.assertEqual(c.finish(), 0)

    def test_all_rows_invalid_stores_nothing(self):
        c = self.unlocked()
        rows = [tx("15.03.2024", "a", 1), tx("2024-03-15", "   ", 1), tx("2024-03-15", "b", 10000000.01, "IN")]
        self.assertEqual(c.err("bulk_insert_tx", {"list": rows}), "all_items_invalid")
        self.assertEqual(c.call("get_all_tx").raw, "[]")
        log = self.log_lines(c, "bulk_insert_tx")
        self.assertEqual([level for level, _ in log], ["ERROR", "ERROR", "ERROR"])
        self.assertEqual(log[2][1], "Skipped invalid tx: date=2024-03-15, desc=b, amount=10000000.01, type=IN")

        malformed = [tx("2024-03-15", "gut", 1), {"date": "2024-03-15", "desc": "ohne Betrag", "category": "x",
                                                  "type": "out"}]
        self.assertIn("invalid args `list` for command `bulk_insert_tx`", c.err("bulk_insert_tx", {"list": malformed}))
        self.assertEqual(c.call("get_all_tx").raw, "[]", "one malformed element rejects the whole list")
        c.ok("db_lock")
        self.assertEqual(c.err("bulk_insert_tx", {"list": []}), LOCKED)
        self.assertEqual(c.finish(), 0)


class Duplicates(FinanceCase):
    def test_counts_stored_matches_per_key(self):
        c = self.unlocked()
        self.assertEqual(c.call("check_duplicates", {"items": []}).raw, "[]")
        c.ok("bulk_insert_tx", {"list": [tx("2024-03-15", "REWE Markt Filiale 0815 Musterstadt Nord", 12.5),
                                         tx("2024-03-15", "REWE Markt Filiale 0815 Musterstadt Nord", 12.5),
                                         tx("2024-03-16", "Lohn", 100, "in", account_id=2)]})
        item = {"date": "2024-03-15", "desc": "REWE Markt Filiale 0815 Musterstadt Süd", "amount": -12.5, "type": "out"}
        self.assertEqual(c.ok("check_duplicates", {"items": [item, item, item]}), [True, True, False],
                         "descriptions that differ after 30 characters match; the sign of the amount does not count")
        self.assertEqual(c.ok("check_duplicates", {"items": [dict(item, amount=12.504), dict(item, amount=12.501)]}),
                         [True, True])
        new = {"date": "2024-04-01", "desc": "Neu", "amount": 1, "type": "out"}
        self.assertEqual(c.ok("check_duplicates", {"items": [new, new]}), [False, False])
        lohn = {"date": "2024-03-16", "desc": "Lohn", "amount": 100}
        self.assertEqual(c.ok("check_duplicates", {"items": [dict(lohn, type="")]}), [True], "no type matches both")
        self.assertEqual(c.ok("check_duplicates", {"items": [dict(lohn, type="out")]}), [False])
        self.assertEqual(c.ok("check_duplicates", {"items": [lohn], "accountId": 2}), [True])
        self.assertEqual(c.ok("check_duplicates", {"items": [lohn], "accountId": 1}), [False])
        self.assertEqual(c.ok("check_duplicates", {"items": [lohn], "accountId": None}), [True])
        self.assertEqual(c.ok("check_duplicates", {"items": [dict(lohn, desc="Lohn ")]}), [False], "no trimming")
        self.assertEqual(c.ok("check_duplicates", {"items": ["text", 5, None, [], {}]}), [False] * 5)
        self.assertIn("invalid args `accountId`", c.err("check_duplicates", {"items": [], "accountId": "2"}))
        c.ok("db_lock")
        self.assertEqual(c.err("check_duplicates", {"items": []}), LOCKED)
        self.assertEqual(c.finish(), 0)


class Accounts(FinanceCase):
    def test_list_add_update_and_delete(self):
        c = self.unlocked()
        (main_account,) = c.ok("accounts_list")
        self.assertTrue(main_account["is_default"])
        alpha = c.ok("accounts_add", {"account": {"name": "alpha", "created_at": "ignoriert", "id": 50}})
        self.assertRegex(alpha["created_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
        self.assertEqual(dict(alpha, created_at=""), {"id": alpha["id"], "name": "alpha", "bank": "", "account_type": "",
                                                      "iban": "", "color": "", "is_default": False, "created_at": ""})
        beta = c.ok("accounts_add", {"account": {"name": "Beta", "is_default": True}})
        self.assertEqual([a["name"] for a in c.ok("accounts_list")], ["Beta", "Hauptkonto", "alpha"],
                         "two defaults, by name; upper case before lower case")

        zeta = dict(main_account, name="Zeta", is_default=True, created_at="")
        self.assertEqual(c.ok("accounts_update", {"account": zeta}), zeta)
        listed = c.ok("accounts_list")
        self.assertEqual([(a["name"], a["is_default"]) for a in listed],
                         [("Zeta", True), ("Beta", False), ("alpha", False)])
        self.assertEqual(listed[0]["created_at"], main_account["created_at"], "the stored time stays")

        ghost = {"id": 999, "name": "Geist", "is_default": True}
        self.assertEqual(c.ok("accounts_update", {"account": ghost})["id"], 999)
        self.assertEqual([a["is_default"] for a in c.ok("accounts_list")], [True, False, False],
                         "an update that matched no row leaves the default flags alone")

        c.ok("add_tx", {"tx": tx("2024-03-01", "a", 1, account_id=beta["id"])})
        c.ok("add_tx", {"tx": tx("2024-03-02", "b", 1, account_id=beta["id"])})
        self.assertEqual(c.err("accounts_delete", {"id": beta["id"], "moveToId": 404}), "Ziel-Konto existiert nicht.")
        self.assertEqual(c.err("accounts_delete", {"id": beta["id"], "moveToId": beta["id"]}),
                         "Ziel-Konto muss ein anderes Konto sein.")
        self.assertEqual(len(c.ok("accounts_list")), 3, "refusals change nothing")
        self.assertEqual(c.call("accounts_delete", {"id": beta["id"], "moveToId": alpha["id"]}).raw, "null")
        self.assertEqual({t["account_id"] for t in c.ok("get_all_tx")}, {alpha["id"]})
        self.assertEqual(c.call("accounts_delete", {"id": 777, "moveToId": alpha["id"]}).raw, "null")
        self.assertEqual(c.call("accounts_delete", {"id": main_account["id"], "moveToId": alpha["id"]}).raw, "null")
        self.assertEqual([(a["name"], a["is_default"]) for a in c.ok("accounts_list")], [("alpha", False)],
                         "deleting the default account leaves none")

        self.assertIn("invalid args `account`", c.err("accounts_add", {"account": {"bank": "x"}}))
        c.ok("db_lock")
        self.assertEqual(c.err("accounts_list"), LOCKED)
        self.assertEqual(c.finish(), 0)


if __name__ == "__main__":
    main()
