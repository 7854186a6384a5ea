#!/usr/bin/env python3
"""End to end: recurring payments and their detection, goals, notes, snapshots and scenarios."""

import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
import datetime

from finance_support import LOCKED, UTC_TIMESTAMP, FinanceCase, main, tx


def today_utc():
    return datetime.datetime.now(datetime.timezone.utc).date()


def days_ago(n):
    return (today_utc() - datetime.timedelta(days=n)).isoformat()


def recurring(desc="Miete", last_seen="", next_expected="", interval=30, **extra):
    record = {"desc_pattern": desc, "category": "Wohnen", "avg_amount": 800, "type": "out", "interval_days": interval,
              "last_seen": last_seen, "next_expected": next_expected, "confidence": 0.4, "active": False}
    record.update(extra)
    return record


def goal(name, **extra):
    record = {"name": name, "target": 1000, "current": 100, "deadline": "2025-12-31"}
    record.update(extra)
    return record


class Recurrings(FinanceCase):
    def test_add_save_update_toggle_delete(self):
        c = self.unlocked()
        self.assertEqual(c.call("recurrings_get_all").raw, "[]")
        today = today_utc()
        added = c.ok("recurrings_add", {"recurring": recurring(interval=14, account_id=2)})
        self.assertEqual((added["last_seen"], added["next_expected"]),
                         (today.isoformat(), (today + datetime.timedelta(days=14)).isoformat()))
        self.assertEqual((added["confidence"], added["active"], added["id"]), (1.0, True, 1))
        self.assertEqual(c.ok("recurrings_add", {"recurring": recurring(last_seen="2024-01-31")})["next_expected"],
                         "2024-03-01")
        german = c.ok("recurrings_add", {"recurring": recurring(last_seen="31.01.2024")})
        self.assertEqual((german["last_seen"], german["next_expected"]), ("31.01.2024", "31.01.2024"))
        self.assertEqual(c.ok("recurrings_add", {"recurring": recurring(last_seen="2024-01-31", next_expected="x")})
                         ["next_expected"], "x")
        self.assertEqual(c.ok("recurrings_add", {"recurring": recurring(last_seen="2024-01-31", interval=-31)})
                         ["next_expected"], "2023-12-31")
        huge = c.ok("recurrings_add", {"recurring": recurring(last_seen="2024-01-31", interval=2147483647)})
        self.assertEqual(huge["next_expected"], "2024-01-31", "a date beyond the calendar leaves the date as it was")
        listed = c.call("recurrings_get_all")
        self.assertTrue(listed.raw.startswith('[{"id":1,"desc_pattern":"Miete","category":"Wohnen","avg_amount":800.0,'
                                              '"type":"out","interval_days":14,"last_seen":'))

        c.ok("recurrings_update", {"id": 1, "recurring": recurring("Neu", "2000-01-01", "", 7, id=50, account_id=9,
                                                                   paused_until="2024-06-01")})
        row = next(r for r in c.ok("recurrings_get_all") if r["id"] == 1)
        self.assertEqual((row["desc_pattern"], row["interval_days"], row["next_expected"], row["paused_until"]),
                         ("Neu", 7, "", "2024-06-01"))
        self.assertEqual((row["last_seen"], row["confidence"], row["active"], row["account_id"]),
                         (today.isoformat(), 1.0, True, 2), "the update leaves these as they were")
        self.assertEqual(c.call("recurrings_toggle", {"id": 1, "active": False}).raw, "null")
        self.assertFalse(next(r for r in c.ok("recurrings_get_all") if r["id"] == 1)["active"])
        self.assertEqual(c.call("recurrings_toggle", {"id": 99, "active": True}).raw, "null")
        self.assertIn("invalid args `active`", c.err("recurrings_toggle", {"id": 1, "active": 1}))

        saved = c.ok("recurrings_save", {"list": [recurring("A", "2024-01-01", "", confidence=0.3),
                                                  recurring("B", "2024-01-01", "2024-02-01", confidence=0.9, active=True)]})
        self.assertEqual([(r["id"], r["desc_pattern"], r["next_expected"]) for r in saved],
                         [(7, "A", ""), (8, "B", "2024-02-01")], "new ids, nothing computed")
        self.assertEqual([r["desc_pattern"] for r in c.ok("recurrings_get_all")], ["B", "A"], "highest confidence first")
        bad = [recurring("C"), recurring("D"), recurring("E", type="x")]
        self.assertTrue(c.err("recurrings_save", {"list": bad}).startswith("CHECK constraint failed"))
        self.assertEqual([r["id"] for r in c.ok("recurrings_get_all")], [8, 7], "a failed save keeps the old rows")
        self.assertEqual(c.call("recurrings_delete", {"id": 8}).raw, "null")
        self.assertEqual(c.call("recurrings_save", {"list": []}).raw, "[]")
        self.assertEqual(c.call("recurrings_get_all").raw, "[]")

        c.ok("db_lock")
        for command, args in (("recurrings_get_all", None), ("recurrings_detect", None), ("recurrings_delete", {"id": 1}),
                              ("recurrings_save", {"list": []})):
            self.assertEqual(c.err(command, args), LOCKED, command)
        self.assertEqual(c.finish(), 0)

    def test_detect_finds_payments_in_the_last_year(self):
        c = self.unlocked()
        self.assertEqual(c.call("recurrings_detect").raw, "[]")
        rows = [tx(days_ago(d), "Miete Wohnung %02d/24" % i, 800, category="Wohnen", account_id=1)
                for i, d in enumerate((90, 60, 30))]
        rows += [tx(days_ago(d), "NETFLIX.COM 4711", 12.99, category=cat, account_id=acc)
                 for d, cat, acc in ((35, "Abo", 3), (28, "Freizeit", 2), (21, "Freizeit", 2), (14, "Abo", 3))]
        rows += [tx(days_ago(400), "Miete Wohnung alt", 700, category="Wohnen"),  # before the window
                 tx(days_ago(-30), "Gehalt Firma", 3000, "in", "Lohn"), tx(days_ago(0), "Gehalt Firma", 3000, "in", "Lohn"),
                 tx(days_ago(10), "Einmalig", 5)]
        c.ok("bulk_insert_tx", {"list": rows})
        found = c.ok("recurrings_detect")
        self.assertEqual([(r["desc_pattern"], r["type"], r["interval_days"]) for r in found],
                         [("miete wohnung", "out", 30), ("gehalt firma", "in", 30), ("netflix com", "out", 7)],
                         "equal confidence goes by pattern")
        miete, gehalt, netflix = found
        self.assertEqual(miete["confidence"], 1.0)
        self.assertEqual((miete["last_seen"], miete["next_expected"]), (days_ago(30), days_ago(0)))
        self.assertEqual((miete["avg_amount"], miete["id"], miete["active"], miete["paused_until"]), (800.0, 0, True, None))
        self.assertEqual((netflix["category"], netflix["account_id"]), ("Abo", 3), "ties go to the first in date order")
        self.assertEqual(gehalt["last_seen"], days_ago(-30), "a future date counts like any other")
        self.assertEqual(c.call("recurrings_get_all").raw, "[]", "detection stores nothing")
        self.assertEqual(c.finish(), 0)


class Goals(FinanceCase):
    def test_add_list_update_delete(self):
        c = self.unlocked()
        self.assertEqual(c.call("get_all_goals").raw, "[]")
        first = c.call("add_goal", {"goal": goal("Urlaub", id=42)})
        self.assertEqual(first.raw, '{"id":1,"name":"Urlaub","target":1000.0,"current":100.0,"deadline":"2025-12-31",'
                                    '"category":null,"skip_months":null,"goal_type":"save","milestones":null}')
        c.ok("add_goal", {"goal": goal("Urlaub", goal_type="debt", milestones="[250,500]", category="Reisen")})
        self.assertEqual([g["id"] for g in c.ok("get_all_goals")], [1, 2])
        sent = goal("Schulden weg", id=2, skip_months="[3]")
        self.assertEqual(c.ok("update_goal", {"goal": sent}), dict(sent, category=None, goal_type="save", milestones=None))
        second = c.ok("get_all_goals")[1]
        self.assertEqual((second["goal_type"], second["milestones"], second["category"]), ("save", None, None),
                         "fields left out take the reader's defaults")
        self.assertEqual(c.ok("update_goal", {"goal": goal("Niemand", id=77)})["id"], 77)
        self.assertEqual(c.ok("update_goal", {"goal": goal("Ohne Id")})["id"], 0)
        self.assertEqual([g["name"] for g in c.ok("get_all_goals")], ["Urlaub", "Schulden weg"])

        c.ok("add_tx", {"tx": tx("2024-01-01", "Sparen", 50)})
        c.ok("tx_set_goal", {"txId": 1, "goalId": 2})
        self.assertEqual(c.call("delete_goal", {"id": 2}).raw, "null")
        self.assertEqual(c.call("delete_goal", {"id": 2}).raw, "null")
        self.assertEqual(c.ok("get_all_tx")[0]["goal_id"], 2, "its transactions keep the id")
        self.assertIn("invalid args `goal`", c.err("add_goal", {"goal": {"name": "x", "target": 1, "current": 0}}))
        c.ok("db_lock")
        self.assertEqual(c.err("get_all_goals"), LOCKED)
        self.assertEqual(c.finish(), 0)


class Notes(FinanceCase):
    def note(self, kind, title, **extra):
        record = {"kind": kind, "title": title, "body": "", "done": False, "created_at": "", "updated_at": ""}
        record.update(extra)
        return record

    def test_list_add_update_toggle_dismiss_delete(self):
        c = self.unlocked()
        self.assertEqual(c.call("notes_list").raw, "[]")
        a = c.ok("notes_add", {"note": self.note("todo", "ohne Datum", remind_dismissed=True, id=9, created_at="x")})
        self.assertRegex(a["created_at"], UTC_TIMESTAMP)
        self.assertEqual(a["created_at"], a["updated_at"])
        self.assertEqual((a["id"], a["remind_dismissed"]), (1, False))
        b = c.ok("notes_add", {"note": self.note("todo", "später", due_date="2024-05-01")})
        d = c.ok("notes_add", {"note": self.note("todo", "früher", due_date="2024-04-01", link_tx_id=5)})
        e = c.ok("notes_add", {"note": self.note("todo", "auch früher", due_date="2024-04-01")})
        r = c.ok("notes_add", {"note": self.note("reminder", "Termin", due_date="2024-04-01", due_time="08:00",
                                                 remind_minutes=15)})
        self.assertTrue(c.err("notes_add", {"note": self.note("idea", "x")}).startswith("CHECK constraint failed"))

        self.assertEqual([n["title"] for n in c.ok("notes_list", {"kind": "todo"})],
                         ["ohne Datum", "auch früher", "früher", "später"])
        everything = [n["id"] for n in c.ok("notes_list")]
        self.assertEqual(everything, [r["id"], e["id"], d["id"], b["id"], a["id"]], "newest created first")
        self.assertEqual([n["id"] for n in c.ok("notes_list", {"kind": None})], everything)
        self.assertEqual(c.call("notes_list", {"kind": "Todo"}).raw, "[]")
        self.assertEqual(c.call("notes_list", {"kind": ""}).raw, "[]")
        self.assertIn("invalid args `kind`", c.err("notes_list", {"kind": 5}))

        changed = c.ok("notes_update", {"note": dict(r, kind="note", title="Termin verschoben", remind_dismissed=False)})
        self.assertEqual(changed["kind"], "note", "the reply carries the argument's kind")
        self.assertEqual(changed["created_at"], r["created_at"])
        stored = c.ok("notes_list", {"kind": "reminder"})
        self.assertEqual([n["title"] for n in stored], ["Termin verschoben"], "the stored kind stays")
        self.assertEqual(stored[0]["updated_at"], changed["updated_at"])

        self.assertEqual(c.call("notes_toggle_done", {"id": a["id"], "done": False}).raw, "null")
        self.assertEqual(c.call("notes_dismiss_reminder", {"id": r["id"]}).raw, "null")
        after = {n["id"]: n for n in c.ok("notes_list")}
        self.assertNotEqual(after[a["id"]]["updated_at"], a["updated_at"], "toggling to the same value still stamps")
        self.assertEqual(after[a["id"]]["created_at"], a["created_at"])
        self.assertTrue(after[r["id"]]["remind_dismissed"])
        for command, args in (("notes_toggle_done", {"id": 99, "done": True}), ("notes_dismiss_reminder", {"id": 99}),
                              ("notes_delete", {"id": b["id"]}), ("notes_delete", {"id": b["id"]})):
            self.assertEqual(c.call(command, args).raw, "null", command)
        self.assertEqual(len(c.ok("notes_list")), 4)
        self.assertIn("invalid args `note`", c.err("notes_add", {"note": {"kind": "note", "title": "x"}}))
        c.ok("db_lock")
        self.assertEqual(c.err("notes_list"), LOCKED)
        self.assertEqual(c.finish(), 0)


class Snapshots(FinanceCase):
    def test_create_list_and_restore_everything(self):
        c = self.unlocked()
        self.assertEqual(c.call("get_all_snapshots").raw, "[]")
        empty = c.ok("create_snapshot")
        self.assertEqual((empty["label"], empty["tx"], empty["goals"]), ("manual", [], []))
        self.assertRegex(empty["timestamp"], UTC_TIMESTAMP)
        self.assertEqual(c.ok("create_snapshot", {"label": None})["label"], "manual")
        self.assertEqual(c.ok("create_snapshot", {"label": ""})["label"], "")

        giro = c.ok("accounts_add", {"account": {"name": "Giro"}})
        spar = c.ok("accounts_add", {"account": {"name": "Spar"}})
        urlaub = c.ok("add_goal", {"goal": goal("Urlaub", goal_type="trip", milestones="[500]")})
        c.ok("add_goal", {"goal": goal("Auto")})
        c.ok("add_tx", {"tx": tx("2024-03-01", "Rücklage", 100, account_id=giro["id"], goal_id=urlaub["id"])})
        c.ok("add_tx", {"tx": tx("2024-03-02", "Zinsen", 1.5, "in", account_id=spar["id"])})
        snap = c.ok("create_snapshot", {"label": "vor Umbau"})
        self.assertEqual(snap["tx"][0]["goal_id"], urlaub["id"])
        self.assertEqual((snap["goals"][0]["goal_type"], snap["goals"][0]["milestones"]), ("trip", "[500]"))
        self.assertEqual([s["id"] for s in c.ok("get_all_snapshots")], [snap["id"], 3, 2, 1], "newest first")

        c.ok("delete_tx", {"id": 1})
        c.ok("add_tx", {"tx": tx("2024-04-01", "danach", 5)})
        c.ok("accounts_delete", {"id": spar["id"], "moveToId": giro["id"]})
        self.assertEqual(c.call("restore_snapshot", {"id": snap["id"]}).raw, "null")
        goals = c.ok("get_all_goals")
        self.assertEqual([(g["name"], g["goal_type"], g["milestones"]) for g in goals],
                         [("Urlaub", "trip", "[500]"), ("Auto", "save", None)])
        self.assertEqual([g["id"] for g in goals], [3, 4], "restored goals get new ids")
        txs = sorted(c.ok("get_all_tx"), key=lambda t: t["date"])
        self.assertEqual([t["desc"] for t in txs], ["Rücklage", "Zinsen"])
        self.assertEqual(txs[0]["goal_id"], 3, "the goal link follows its goal's new id")
        self.assertEqual(txs[0]["account_id"], giro["id"])
        default_id = next(a["id"] for a in c.ok("accounts_list") if a["is_default"])
        self.assertEqual(txs[1]["account_id"], default_id, "a deleted account falls back to the default account")
        self.assertEqual([t["id"] for t in txs], [4, 5])

        c.ok("restore_snapshot", {"id": snap["id"]})
        self.assertEqual(sorted(t["id"] for t in c.ok("get_all_tx")), [6, 7], "a second restore gives larger ids again")
        c.ok("restore_snapshot", {"id": 1})
        self.assertEqual((c.call("get_all_tx").raw, c.call("get_all_goals").raw), ("[]", "[]"))
        c.ok("restore_snapshot", {"id": snap["id"]})
        self.assertEqual(c.err("restore_snapshot", {"id": 999}), "Query returned no rows")
        self.assertEqual(len(c.ok("get_all_tx")), 2, "a failed restore changes nothing")
        c.ok("db_lock")
        for command, args in (("create_snapshot", None), ("get_all_snapshots", None), ("restore_snapshot", {"id": 1})):
            self.assertEqual(c.err(command, args), LOCKED, command)
        self.assertEqual(c.finish(), 0)


class Scenarios(FinanceCase):
    def test_save_list_update_delete(self):
        c = self.unlocked()
        self.assertEqual(c.call("scenarios_list").raw, "[]")
        first = c.ok("scenarios_save", {"name": "", "config": "kein {json"})
        self.assertEqual((first["id"], first["name"], first["config"]), (1, "", "kein {json"))
        self.assertRegex(first["created_at"], UTC_TIMESTAMP)
        second = c.ok("scenarios_save", {"name": "Sparplan", "config": '{"rate":0.5}'})
        self.assertEqual([s["id"] for s in c.ok("scenarios_list")], [2, 1], "newest first")
        self.assertEqual(c.call("scenarios_update", {"id": 1, "name": "Neu", "config": "{}"}).raw, "null")
        self.assertEqual(c.call("scenarios_update", {"id": 9, "name": "x", "config": "y"}).raw, "null")
        listed = c.ok("scenarios_list")
        self.assertEqual(listed[1], dict(first, name="Neu", config="{}"), "created_at stays, so does the place")
        self.assertEqual(listed[0], second)
        self.assertEqual(c.call("scenarios_delete", {"id": 1}).raw, "null")
        self.assertEqual(c.call("scenarios_delete", {"id": 1}).raw, "null")
        self.assertEqual(c.ok("scenarios_list"), [second])
        c.ok("db_lock")
        self.assertEqual(c.err("scenarios_list"), LOCKED)
        self.assertEqual(c.finish(), 0)


if __name__ == "__main__":
    main()
