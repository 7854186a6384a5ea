#!/usr/bin/env python3
"""A data folder on a nearly full disk: a tmpfs of a few MB, mounted as the data folder (root
only), holding a database of about 1 MB with about 300 kB left free. A password change and a
recovery either reply an error and leave the old password, the old recovery key and every
booking in force, or succeed completely; after space is freed both succeed, and every key the
user got recovers the database.

A plain database of an earlier version converted on a disk without a free byte, then with a
little more room at each attempt: until the copy and everything that brings it up to date fit, each
attempt replies the engine's reason and leaves the plain file as it was; the one that goes through
hands over a database that the commands read, every row on the default account.

A disk filled by the bookings themselves (imported without an account, so that the unlock would
move every one of them to the default account, which does not fit) never keeps the user out: the
unlock opens, with or without the day's backup in place, every booking reads back, the exports
reach another disk, and once there is room the next unlock moves the bookings.

python3 small_disk_test.py <morvane> [SmallDisk ...]. Skipped, with the reason, when the test
does not run as root or the tmpfs cannot be mounted.
"""

import errno
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
import console_test  # noqa: E402
from console_test import ConsoleCase, OTHER_PASSWORD, PASSWORD, THIRD_PASSWORD  # noqa: E402

DISK_BYTES = 6 * 1024 * 1024
LEFT_FREE = 300 * 1024
BOOKINGS = 6000
# The disk that the bookings fill: a database of about 2.5 MB and the day's first backup.
FILLED_DISK_BYTES = 3 * 1024 * 1024
FILLED_FREE_AT_MOST = 580 * 1024
# The room a conversion on a full disk is given, a step at a time.
ROOM_STEP_BYTES = 8 * 1024
ROOM_STEPS = 100

# A database of an earlier version: every table and index, without the columns that the
# migrations add.
OLDER_SCHEMA = """
CREATE TABLE tx (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, desc TEXT NOT NULL,
    category TEXT NOT NULL, amount REAL NOT NULL, type TEXT NOT NULL);
CREATE INDEX idx_tx_date ON tx(date);
CREATE INDEX idx_tx_cat ON tx(category);
CREATE TABLE goals (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, target REAL NOT NULL,
    current REAL NOT NULL DEFAULT 0, deadline TEXT NOT NULL);
CREATE TABLE snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp TEXT NOT NULL, label TEXT NOT NULL,
    payload TEXT NOT NULL);
CREATE TABLE ai_chat (id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp TEXT NOT NULL, question TEXT NOT NULL,
    answer TEXT NOT NULL);
CREATE INDEX idx_chat_ts ON ai_chat(timestamp);
CREATE TABLE categories (name TEXT PRIMARY KEY);
CREATE TABLE recurrings (id INTEGER PRIMARY KEY AUTOINCREMENT, desc_pattern TEXT NOT NULL, category TEXT NOT NULL,
    avg_amount REAL NOT NULL, type TEXT NOT NULL, interval_days INTEGER NOT NULL, last_seen TEXT NOT NULL,
    next_expected TEXT NOT NULL, confidence REAL NOT NULL DEFAULT 0.5, active INTEGER NOT NULL DEFAULT 1);
CREATE INDEX idx_rec_active ON recurrings(active);
CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, title TEXT NOT NULL,
    body TEXT NOT NULL DEFAULT '', done INTEGER NOT NULL DEFAULT 0, due_date TEXT, due_time TEXT, link_tx_id INTEGER,
    link_category TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE INDEX idx_notes_kind ON notes(kind);
CREATE INDEX idx_notes_due ON notes(due_date);
CREATE TABLE scenarios (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, config TEXT NOT NULL,
    created_at TEXT NOT NULL);
CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, bank TEXT NOT NULL DEFAULT '',
    account_type TEXT NOT NULL DEFAULT 'checking', iban TEXT NOT NULL DEFAULT '', color TEXT NOT NULL DEFAULT '#4f7cff',
    is_default INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT '');
CREATE INDEX idx_accounts_type ON accounts(account_type);
CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE import_rules (id INTEGER PRIMARY KEY AUTOINCREMENT, match_type TEXT NOT NULL, match_value TEXT NOT NULL,
    category TEXT, desc_override TEXT, created_at TEXT NOT NULL DEFAULT (datetime('now')), used_count INTEGER DEFAULT 1,
    last_used TEXT NOT NULL DEFAULT (datetime('now')), UNIQUE(match_type, match_value));
CREATE TABLE monthly_budgets (month TEXT PRIMARY KEY, limit_amount REAL NOT NULL, notes TEXT NOT NULL DEFAULT '');
"""


def unmount(path):
    for attempt in range(50):
        if subprocess.run(["umount", path], capture_output=True).returncode == 0:
            return
        time.sleep(0.1)  # a process that was killed may still hold a file there
    subprocess.run(["umount", "-l", path], capture_output=True)


def resize(path, size):
    resized = subprocess.run(["mount", "-o", "remount,size=%d" % size, path], capture_output=True, text=True)
    if resized.returncode != 0:
        raise AssertionError("the tmpfs cannot be resized: " + resized.stderr.strip())


def free_bytes(path):
    info = os.statvfs(path)
    return info.f_bavail * info.f_frsize


class SmallDisk(ConsoleCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a tmpfs as the data folder needs root")
        self.root = tempfile.mkdtemp(prefix="morvane-small-disk-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.mount = os.path.join(self.root, "data")
        os.makedirs(self.mount)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d,mode=0700" % DISK_BYTES, "tmpfs",
                                  self.mount], capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest("a tmpfs cannot be mounted here: " + (mounted.stderr.strip() or "mount failed"))
        # Cleanups run last in, first out: the consoles end before the unmount, the unmount
        # before the folder goes.
        self.addCleanup(unmount, self.mount)

    def console(self):
        return self.start(root=self.root)

    def fill_disk(self, folder):
        filler = os.path.join(folder, "filler")
        with open(filler, "wb") as f:
            f.write(b"\0" * max(0, free_bytes(self.mount) - LEFT_FREE))
            f.flush()
            os.fsync(f.fileno())
        self.assertLess(free_bytes(self.mount), LEFT_FREE + 64 * 1024)
        return filler

    def fill_disk_to_the_last_byte(self, folder):
        filler = os.path.join(folder, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        try:
            for chunk in (1024 * 1024, 4096, 1):
                try:
                    while True:
                        os.write(fd, b"\0" * chunk)
                except OSError as e:
                    self.assertEqual(e.errno, errno.ENOSPC)
        finally:
            os.close(fd)
        self.assertEqual(free_bytes(self.mount), 0)
        return filler

    def bookings(self, c):
        return sorted((t["date"], t["desc"], t["amount"]) for t in c.ok("get_all_tx"))

    def assert_opens_only_with(self, c, password, other, bookings):
        """The database opens with `password` and not with `other`, whole, with `bookings`."""
        c.ok("db_lock")
        self.assertFalse(c.call("db_unlock", {"password": other}).ok, "a password that no longer holds opens it")
        c.ok("db_unlock", {"password": password})
        self.assertEqual(self.bookings(c), bookings, "bookings are lost")

    def test_password_change_and_recovery_on_a_full_disk(self):
        c = self.console()
        key = self.setUpDatabase(c)
        # Bookings of an account: the unlock moves those without one to the default account,
        # which on this disk would be a write of every page, refused for want of room.
        rows = [{"date": "2024-%02d-%02d" % (1 + i % 12, 1 + i % 28), "category": "Lebensmittel",
                 "desc": "Kartenzahlung Supermarkt Filiale %05d Hauptstrasse" % i, "amount": 1 + i % 200,
                 "type": "out", "account_id": 1} for i in range(BOOKINGS)]
        c.ok("bulk_insert_tx", {"list": rows})
        database = os.path.join(c.data_dir(), "finanz.sqlite")
        self.assertGreater(os.path.getsize(database), 900 * 1024)
        filler = self.fill_disk(c.data_dir())
        bookings = self.bookings(c)
        password = PASSWORD

        changed = c.call("db_change_password", {"oldPassword": PASSWORD, "newPassword": OTHER_PASSWORD})
        if changed.ok:
            password, key = OTHER_PASSWORD, changed.value
        # The connection goes on working under whichever password holds: one more booking, then a
        # lock, used to leave a file that neither password opened.
        c.ok("add_tx", {"tx": {"date": "2025-01-01", "desc": "danach", "category": "c", "amount": 2, "type": "in",
                               "account_id": 1}})
        bookings = self.bookings(c)
        self.assert_opens_only_with(c, password, OTHER_PASSWORD if password == PASSWORD else PASSWORD, bookings)

        recovered = c.call("db_recover", {"recoveryKey": key, "newPassword": THIRD_PASSWORD})
        if recovered.ok:
            password, key = THIRD_PASSWORD, recovered.value
        self.assert_opens_only_with(c, password, THIRD_PASSWORD if password != THIRD_PASSWORD else PASSWORD, bookings)
        self.assertEqual(c.finish(), 0)
        print("small disk: password change %s, recovery %s" % ("ok" if changed.ok else "replied an error",
                                                               "ok" if recovered.ok else "replied an error"),
              file=sys.stderr)

        # The next start finds the same, and once there is room the key the user holds recovers it.
        c = self.console()
        c.ok("db_unlock", {"password": password})
        self.assertEqual(self.bookings(c), bookings)
        pending = c.ok("recovery_take_pending")
        os.remove(filler)
        key = c.ok("db_recover", {"recoveryKey": pending or key, "newPassword": OTHER_PASSWORD})
        key = c.ok("db_change_password", {"oldPassword": OTHER_PASSWORD, "newPassword": PASSWORD}) or key
        self.assert_opens_only_with(c, PASSWORD, OTHER_PASSWORD, bookings)
        c.ok("db_recover", {"recoveryKey": key, "newPassword": THIRD_PASSWORD})
        self.assertEqual(self.bookings(c), bookings)
        self.assertEqual(c.finish(), 0)

    def make_older_plain_database(self, data_dir):
        """A plain database of an earlier version: twelve bookings and a recurring payment."""
        os.makedirs(data_dir, exist_ok=True)
        plain = sqlite3.connect(os.path.join(data_dir, "finanz.sqlite"))
        plain.executescript(OLDER_SCHEMA)
        plain.executemany("INSERT INTO tx (date, desc, category, amount, type) VALUES (?, ?, 'Wohnen', ?, 'out')",
                          [("2024-%02d-01" % month, "Miete %d" % month, 800 + month) for month in range(1, 13)])
        plain.execute("INSERT INTO recurrings (desc_pattern, category, avg_amount, type, interval_days, last_seen,"
                      " next_expected) VALUES ('Miete', 'Wohnen', 812, 'out', 30, '2024-12-01', '2024-12-31')")
        plain.commit()
        plain.close()

    def plain_rows(self, path):
        plain = sqlite3.connect(path)
        try:
            return plain.execute("SELECT date, desc, amount FROM tx ORDER BY id").fetchall()
        finally:
            plain.close()

    def test_an_older_database_converts_whole_or_stays_plain_whatever_room_is_left(self):
        # The room left grows a few pages at a time, from none, until the conversion goes through:
        # first the copy does not fit, then what brings it up to date (every table and index is
        # there, so only the columns of the migrations and the move to the default account have to
        # be written). Until then each attempt replies the disk's reason and leaves the plain file
        # as it was; the one that goes through hands over a database that every command reads.
        data_dir = os.path.join(self.root, "data", "com.morvane.app")
        self.make_older_plain_database(data_dir)
        database = os.path.join(data_dir, "finanz.sqlite")
        rows = self.plain_rows(database)
        c = self.console()
        self.assertEqual(c.ok("db_status"), "needs_migration")
        filler = self.fill_disk_to_the_last_byte(data_dir)
        filled = os.path.getsize(filler)
        for attempt in range(1, ROOM_STEPS + 1):
            os.truncate(filler, max(0, filled - attempt * ROOM_STEP_BYTES))
            reply = c.call("db_migrate", {"password": PASSWORD})
            if reply.ok:
                break
            self.assertEqual(reply.value, "database or disk is full")
            self.assertEqual(c.ok("db_status"), "needs_migration")
            self.assertEqual(self.plain_rows(database), rows, "the plain database is not as it was")
            self.assertFalse(os.path.exists(database + ".tmp"), "a part of the copy is left")
        else:
            self.fail("the conversion does not go through with %d kB free" % (ROOM_STEPS * ROOM_STEP_BYTES // 1024))
        log = c.ok("log_get", {"lines": 200})
        late = log.count("[ERROR] [db_migrate] Migration failed: ") + log.count(
            "[ERROR] [db_migrate] Default account update failed: ")
        self.assertGreater(late, 0, "no attempt had room for the copy and not for what brings it up to date")
        print("small disk: the conversion went through on attempt %d, after %d that had room for the copy alone"
              % (attempt, late), file=sys.stderr)

        self.assertRecoveryKey(reply.value)
        self.assertEqual(c.ok("db_status"), "unlocked")
        self.assertEqual(sorted((t["date"], t["desc"], t["amount"], t["account_id"]) for t in c.ok("get_all_tx")),
                         [(date, desc, amount, 1) for date, desc, amount in rows])
        self.assertEqual([(r["desc_pattern"], r["account_id"], r["paused_until"]) for r in c.ok("recurrings_get_all")],
                         [("Miete", 1, None)])
        self.assertEqual(c.ok("get_all_goals"), [])
        self.assertEqual([a["name"] for a in c.ok("accounts_list")], ["Hauptkonto"])
        self.assertEqual(c.finish(), 0)

    def fill_with_bookings(self, c):
        """Imports bookings without an account until the disk is nearly full; returns how many."""
        stored, batch, number = 0, 400, 0
        while free_bytes(self.mount) > FILLED_FREE_AT_MOST - 120 * 1024 and batch >= 25:
            rows = [{"date": "2024-%02d-%02d" % (1 + n % 12, 1 + n % 28), "category": "Import",
                     "desc": "Lastschrift Stadtwerke Vertrag %06d Abschlag" % n, "amount": 10 + n % 90,
                     "type": "out"} for n in range(number, number + batch)]
            number += batch
            reply = c.call("bulk_insert_tx", {"list": rows})
            if reply.ok:
                stored += len(reply.value)
            else:
                self.assertEqual(reply.value, "database or disk is full")
                batch //= 2  # what still fits goes in smaller steps
        self.assertLess(free_bytes(self.mount), FILLED_FREE_AT_MOST)
        return stored

    def unlock_reads_every_booking(self, c, bookings):
        c.ok("db_lock")
        self.assertIs(c.ok("db_unlock", {"password": PASSWORD}), True)
        self.assertEqual(self.bookings(c), bookings, "bookings are lost")

    def test_unlock_on_a_disk_the_bookings_filled(self):
        resize(self.mount, FILLED_DISK_BYTES)
        c = self.console()
        self.setUpDatabase(c)
        c.ok("db_lock")
        c.ok("db_unlock", {"password": PASSWORD})  # the day's backup, of the still small database
        backups = os.path.join(c.data_dir(), "backups")
        self.assertEqual(len(os.listdir(backups)), 1)

        stored = self.fill_with_bookings(c)
        database = os.path.join(c.data_dir(), "finanz.sqlite")
        self.assertGreater(os.path.getsize(database), 2 * 1024 * 1024)
        bookings = self.bookings(c)
        self.assertEqual(len(bookings), stored)
        self.assertEqual({t["account_id"] for t in c.ok("get_all_tx")}, {0})

        # With the day's backup in place, then without it: its copy does not fit either.
        self.unlock_reads_every_booking(c, bookings)
        for name in os.listdir(backups):
            os.remove(os.path.join(backups, name))
        self.unlock_reads_every_booking(c, bookings)
        self.assertEqual(os.listdir(backups), [], "a part of a copy is left")
        print("small disk: %d bookings, %d kB database, %d kB free" % (
            stored, os.path.getsize(database) // 1024, free_bytes(self.mount) // 1024), file=sys.stderr)

        # The exports go to another disk.
        csv_path = os.path.join(self.root, "buchungen.csv")
        self.assertEqual(c.call("export_csv", {"path": csv_path}).raw, str(stored))
        with open(csv_path, encoding="utf-8-sig") as f:
            self.assertEqual(len(f.read().splitlines()), stored + 1)
        json_path = os.path.join(self.root, "buchungen.json")
        self.assertTrue(c.ok("export_json", {"path": json_path}).startswith("%d Transaktionen" % stored))
        xlsx = {"path": os.path.join(self.root, "buchungen.xlsx"), "sheet": "Buchungen",
                "headers": ["Datum", "Text", "Betrag"], "rows": [list(t) for t in bookings], "widths": [12, 40, 10]}
        self.assertEqual(c.call("export_xlsx", xlsx).raw, str(stored))

        # Once there is room, the next unlock moves the bookings and takes the day's backup.
        resize(self.mount, DISK_BYTES * 2)
        self.unlock_reads_every_booking(c, bookings)
        self.assertEqual({t["account_id"] for t in c.ok("get_all_tx")}, {1})
        self.assertEqual(len(os.listdir(backups)), 1)
        self.assertEqual(c.finish(), 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: small_disk_test.py <morvane> [SmallDisk ...]")
    console_test.MORVANE = os.path.abspath(sys.argv[1])
    import unittest
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
