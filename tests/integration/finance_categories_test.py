#!/usr/bin/env python3
"""End to end: categories and their figures, category and monthly budgets, import rules."""

import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
from finance_support import LOCKED, FinanceCase, main, tx


def stat(name, count, total_in=0.0, total_out=0.0, color=""):
    return {"name": name, "count": count, "total_in": total_in, "total_out": total_out, "color": color}


class Categories(FinanceCase):
    def test_list_add_rename_merge_delete_and_colour(self):
        c = self.unlocked()
        self.assertEqual(c.call("categories_list").raw, "[]")
        c.ok("bulk_insert_tx", {"list": [tx("2024-03-01", "a", 10, category="Zoo"), tx("2024-03-02", "b", 2.5, "in", "Zoo"),
                                         tx("2024-03-03", "c", 1, category="alt"), tx("2024-03-04", "d", 1, category="Äpfel"),
                                         tx("2024-03-05", "e", 1, category="al"), tx("2024-03-06", "f", 1, category="al"),
                                         tx("2024-03-07", "g", 1, category="alt")]})
        self.assertEqual(c.call("categories_add", {"name": "  Reisen\u3000"}).raw, "null")
        self.assertEqual(c.call("categories_list").raw,
                         '[{"name":"Zoo","count":2,"total_in":2.5,"total_out":10.0,"color":""},'
                         '{"name":"al","count":2,"total_in":0.0,"total_out":2.0,"color":""},'
                         '{"name":"alt","count":2,"total_in":0.0,"total_out":2.0,"color":""},'
                         '{"name":"Äpfel","count":1,"total_in":0.0,"total_out":1.0,"color":""},'
                         '{"name":"Reisen","count":0,"total_in":0.0,"total_out":0.0,"color":""}]')
        self.assertEqual(c.err("categories_add", {"name": " \t"}), "Name darf nicht leer sein.")

        self.assertEqual(c.call("categories_set_color", {"name": "Zoo", "color": "#ff0000"}).raw, "null")
        self.assertEqual(c.call("categories_set_color", {"name": "Neu ", "color": "#00ff00"}).raw, "null")
        colours = {s["name"]: s["color"] for s in c.ok("categories_list")}
        self.assertEqual((colours["Zoo"], colours["Neu "]), ("#ff0000", "#00ff00"))
        c.ok("categories_set_color", {"name": "Neu ", "color": ""})
        self.assertEqual({s["name"]: s["color"] for s in c.ok("categories_list")}["Neu "], "")

        c.ok("categories_set_budget", {"name": "Reisen", "budget": 300})
        c.ok("categories_set_color", {"name": "Reisen", "color": "#0000ff"})
        self.assertEqual(c.err("categories_rename", {"oldName": "alt", "newName": "  "}), "Neuer Name darf nicht leer sein.")
        self.assertEqual(c.call("categories_rename", {"oldName": "alt", "newName": " Reisen "}).raw, "2")
        listed = {s["name"]: s for s in c.ok("categories_list")}
        self.assertNotIn("alt", listed)
        self.assertEqual(listed["Reisen"], stat("Reisen", 2, 0.0, 2.0, "#0000ff"), "the existing row keeps its colour")
        self.assertEqual(c.ok("categories_get_budgets"), [["Reisen", 300.0]])
        self.assertEqual(c.call("categories_rename", {"oldName": "Reisen", "newName": "Reisen"}).raw, "2")
        self.assertEqual(c.ok("categories_get_budgets"), [["Reisen", 300.0]], "renaming to itself keeps the row")

        self.assertEqual(c.err("categories_merge", {"source": "al", "target": "al"}), "Quelle und Ziel sind identisch.")
        self.assertEqual(c.call("categories_merge", {"source": "al", "target": "Al"}).raw, "2", "letter case counts")
        self.assertEqual(c.call("categories_merge", {"source": "nichts", "target": "Al"}).raw, "0")

        self.assertEqual(c.call("categories_delete", {"name": "Al", "fallback": " "}).raw, "2")
        self.assertEqual({t["category"] for t in c.ok("get_all_tx") if t["desc"] in ("e", "f")}, {"Sonstiges"})
        self.assertEqual(c.call("categories_delete", {"name": "Sonstiges", "fallback": " x"}).raw, "2")
        self.assertEqual({t["category"] for t in c.ok("get_all_tx") if t["desc"] in ("e", "f")}, {" x"})
        self.assertEqual(c.call("categories_delete", {"name": "Reisen", "fallback": "Reisen"}).raw, "2")
        self.assertEqual(c.ok("categories_get_budgets"), [], "the row is gone with its budget")
        self.assertIn("Reisen", [s["name"] for s in c.ok("categories_list")], "still listed through its transactions")

        c.ok("db_lock")
        self.assertEqual(c.err("categories_add", {"name": ""}), "Name darf nicht leer sein.", "validation comes first")
        self.assertEqual(c.err("categories_rename", {"oldName": "a", "newName": ""}), "Neuer Name darf nicht leer sein.")
        self.assertEqual(c.err("categories_merge", {"source": "a", "target": "a"}), "Quelle und Ziel sind identisch.")
        for command, args in (("categories_list", None), ("categories_add", {"name": "x"}),
                              ("categories_delete", {"name": "x", "fallback": ""}),
                              ("categories_set_color", {"name": "x", "color": ""})):
            self.assertEqual(c.err(command, args), LOCKED, command)
        self.assertEqual(c.finish(), 0)


class Budgets(FinanceCase):
    def test_category_and_monthly_budgets(self):
        c = self.unlocked()
        self.assertEqual(c.call("categories_get_budgets").raw, "[]")
        c.ok("categories_set_budget", {"name": " Essen ", "budget": 250})
        self.assertEqual(c.call("categories_get_budgets").raw, '[[" Essen ",250.0]]', "no trimming here")
        self.assertEqual(c.ok("categories_list"), [stat(" Essen ", 0)])
        c.ok("categories_set_color", {"name": " Essen ", "color": "#123456"})
        c.ok("categories_set_budget", {"name": " Essen ", "budget": None})
        self.assertEqual(c.call("categories_get_budgets").raw, "[]")
        self.assertEqual(c.ok("categories_list"), [stat(" Essen ", 0, color="#123456")], "clearing keeps the colour")
        c.ok("categories_set_budget", {"name": "Miete", "budget": -5.5})
        c.ok("categories_set_budget", {"name": "Frei"})
        self.assertEqual(c.ok("categories_get_budgets"), [["Miete", -5.5]])

        self.assertEqual(c.call("monthly_budget_get", {"month": "2024-03"}).raw, "null")
        self.assertEqual(c.call("monthly_budget_list").raw, "[]")
        c.ok("monthly_budget_set", {"month": "2024-03", "limitAmount": 1500, "notes": "Urlaub"})
        c.ok("monthly_budget_set", {"month": "2024-03", "limitAmount": 1400.5})
        self.assertEqual(c.call("monthly_budget_get", {"month": "2024-03"}).raw,
                         '{"limit":1400.5,"month":"2024-03","notes":""}', "replaced whole; keys in byte order")
        c.ok("monthly_budget_set", {"month": "2023-12", "limitAmount": 0, "notes": None})
        c.ok("monthly_budget_set", {"month": "2024-11", "limitAmount": 2, "notes": "n"})
        self.assertEqual(c.call("monthly_budget_list").raw,
                         '[{"limit":2.0,"month":"2024-11","notes":"n"},{"limit":1400.5,"month":"2024-03","notes":""},'
                         '{"limit":0.0,"month":"2023-12","notes":""}]')
        self.assertEqual(c.call("monthly_budget_delete", {"month": "2024-03"}).raw, "null")
        self.assertEqual(c.call("monthly_budget_delete", {"month": "1999-01"}).raw, "null")
        self.assertEqual(c.call("monthly_budget_get", {"month": "2024-03"}).raw, "null")
        self.assertIn("invalid args `limitAmount`", c.err("monthly_budget_set", {"month": "x", "limitAmount": "1"}))

        c.ok("db_lock")
        for command, args in (("categories_set_budget", {"name": "x"}), ("categories_get_budgets", None),
                              ("monthly_budget_get", {"month": "x"}), ("monthly_budget_list", None),
                              ("monthly_budget_set", {"month": "x", "limitAmount": 1}),
                              ("monthly_budget_delete", {"month": "x"})):
            self.assertEqual(c.err(command, args), LOCKED, command)
        self.assertEqual(c.finish(), 0)


class ImportRules(FinanceCase):
    def test_upsert_counts_uses_and_lists_most_used_first(self):
        c = self.unlocked()
        self.assertEqual(c.call("import_rules_get").raw, "[]")
        self.assertEqual(c.call("import_rules_upsert", {"matchType": "contains", "matchValue": "REWE"}).raw, "true")
        self.assertEqual(c.call("import_rules_get").raw,
                         '[{"category":null,"descOverride":null,"id":1,"matchType":"contains","matchValue":"REWE",'
                         '"usedCount":1}]')
        c.ok("import_rules_upsert", {"matchType": "contains", "matchValue": "REWE", "category": "Essen"})
        c.ok("import_rules_upsert", {"matchType": "contains", "matchValue": "REWE", "category": None,
                                     "descOverride": "Supermarkt"})
        c.ok("import_rules_upsert", {"matchType": "contains", "matchValue": "rewe", "category": ""})
        rules = c.ok("import_rules_get")
        self.assertEqual(rules, [
            {"category": "Essen", "descOverride": "Supermarkt", "id": 1, "matchType": "contains", "matchValue": "REWE",
             "usedCount": 3},
            {"category": "", "descOverride": None, "id": 4, "matchType": "contains", "matchValue": "rewe",
             "usedCount": 1},
        ])
        self.assertEqual(c.call("import_rules_delete", {"id": 1}).raw, "true")
        self.assertEqual(c.call("import_rules_delete", {"id": 1}).raw, "true")
        c.ok("import_rules_upsert", {"matchType": "contains", "matchValue": "REWE"})
        self.assertEqual([(r["id"], r["usedCount"]) for r in c.ok("import_rules_get") if r["matchValue"] == "REWE"],
                         [(5, 1)], "a deleted pair comes back under a new id")
        self.assertIn("invalid args `matchValue`", c.err("import_rules_upsert", {"matchType": "contains"}))
        c.ok("db_lock")
        for command, args in (("import_rules_get", None), ("import_rules_delete", {"id": 1}),
                              ("import_rules_upsert", {"matchType": "a", "matchValue": "b"})):
            self.assertEqual(c.err(command, args), LOCKED, command)
        self.assertEqual(c.finish(), 0)


if __name__ == "__main__":
    main()
