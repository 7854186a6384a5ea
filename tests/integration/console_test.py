#!/usr/bin/env python3
"""End-to-end tests of `morvane --console`: python3 console_test.py <morvane> [TestCase ...]."""

import hashlib
import os
import re
import socket
import sqlite3
import sys
import unittest

sys.dont_write_bytecode = True  # no cache files in the source tree
from console_driver import Console  # noqa: E402

MORVANE = None
LOCKED = "Datenbank ist gesperrt. Bitte zuerst entsperren."
RECOVERY_KEY = re.compile(r"[A-HJ-NP-Z2-9]{4}(-[A-HJ-NP-Z2-9]{4}){3}")
PASSWORD = "Sommer2024"
OTHER_PASSWORD = "Winter2025"
THIRD_PASSWORD = "Herbst2026"

# Plain databases of earlier versions, each with two bookings: the first held only the
# transactions; a later one had the recurring payments, the goals, the categories and the
# settings, without their later columns.
OLDER_TX = """
CREATE TABLE tx (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, desc TEXT NOT NULL,
    category TEXT NOT NULL, amount REAL NOT NULL, type TEXT NOT NULL);
INSERT INTO tx (date, desc, category, amount, type) VALUES ('2024-01-01', 'Miete', 'Wohnen', 800, 'out'),
    ('2024-01-02', 'Gehalt', 'Lohn', 2500, 'in');
"""
OLDER_PLAIN_DATABASES = {
    "first version": OLDER_TX,
    "later version": OLDER_TX + """
CREATE TABLE goals (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, target REAL NOT NULL,
    current REAL NOT NULL DEFAULT 0, deadline TEXT NOT NULL);
CREATE TABLE recurrings (id INTEGER PRIMARY KEY AUTOINCREMENT, desc_pattern TEXT NOT NULL, category TEXT NOT NULL,
    avg_amount REAL NOT NULL, type TEXT NOT NULL, interval_days INTEGER NOT NULL, last_seen TEXT NOT NULL,
    next_expected TEXT NOT NULL, confidence REAL NOT NULL DEFAULT 0.5, active INTEGER NOT NULL DEFAULT 1);
CREATE TABLE categories (name TEXT PRIMARY KEY);
CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO goals (name, target, deadline) VALUES ('Urlaub', 1500, '2025-06-30');
INSERT INTO recurrings (desc_pattern, category, avg_amount, type, interval_days, last_seen, next_expected)
    VALUES ('Miete', 'Wohnen', 800, 'out', 30, '2024-01-01', '2024-01-31');
INSERT INTO categories VALUES ('Wohnen');
INSERT INTO app_settings VALUES ('theme', 'dunkel');
""",
}


class ConsoleCase(unittest.TestCase):
    def start(self, **kwargs):
        console = Console(MORVANE, **kwargs)
        self.addCleanup(console.close)
        return console

    def assertRecoveryKey(self, value):
        self.assertTrue(isinstance(value, str) and RECOVERY_KEY.fullmatch(value), "not a recovery key")

    def setUpDatabase(self, console, password=PASSWORD):
        key = console.ok("db_setup", {"password": password})
        self.assertRecoveryKey(key)
        return key


class Lifecycle(ConsoleCase):
    def test_setup_lock_unlock_and_reset(self):
        c = self.start()
        self.assertEqual(c.ok("db_status"), "needs_setup")
        self.assertEqual(c.err("get_setting", {"key": "theme"}), LOCKED)
        self.assertEqual(c.err("db_setup", {"password": "kurz"}), "pw_too_short")
        self.setUpDatabase(c)
        self.assertEqual(c.ok("db_status"), "unlocked")

        self.assertEqual(c.call("set_setting", {"key": "theme", "value": "dunkel"}).raw, "null")
        self.assertEqual(c.ok("get_setting", {"key": "theme"}), "dunkel")
        self.assertEqual(c.call("get_setting", {"key": "missing"}).raw, "null")

        self.assertEqual(c.call("db_lock").raw, "true")
        self.assertEqual(c.call("db_lock").raw, "true", "locking twice still answers true")
        self.assertEqual(c.ok("db_status"), "locked")
        self.assertEqual(c.err("get_setting", {"key": "theme"}), LOCKED)
        self.assertEqual(c.err("db_unlock", {"password": OTHER_PASSWORD}), "Falsches Passwort.")
        self.assertIs(c.ok("db_unlock", {"password": PASSWORD}), True)
        self.assertEqual(c.ok("get_setting", {"key": "theme"}), "dunkel")

        self.assertIs(c.ok("db_reset"), True)
        self.assertEqual(c.ok("db_status"), "needs_setup")
        self.assertEqual(c.finish(), 0)

    def test_restart_finds_the_database_locked_and_logs_each_start(self):
        first = self.start()
        self.setUpDatabase(first)
        first.ok("set_setting", {"key": "lang", "value": "de"})
        self.assertEqual(first.finish(), 0)

        second = self.start(root=first.root)
        self.assertEqual(second.ok("db_status"), "locked")
        self.assertEqual(second.err("get_setting", {"key": "lang"}), LOCKED)
        self.assertIs(second.ok("db_unlock", {"password": PASSWORD}), True)
        self.assertEqual(second.ok("get_setting", {"key": "lang"}), "de")
        log = second.ok("log_get", {})
        self.assertEqual(log.count("[INFO] [app] Morvane started"), 2)
        self.assertEqual(second.finish(), 0)


    def test_plain_database_is_encrypted_in_place(self):
        first = self.start()
        self.assertEqual(first.finish(), 0)
        plain = sqlite3.connect(os.path.join(first.data_dir(), "finanz.sqlite"))
        plain.execute("CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT)")
        plain.execute("INSERT INTO app_settings VALUES ('theme', 'alt')")
        plain.commit()
        plain.close()

        c = self.start(root=first.root)
        self.assertEqual(c.ok("db_status"), "needs_migration")
        self.assertRecoveryKey(c.ok("db_migrate", {"password": PASSWORD}))
        self.assertEqual(c.ok("db_status"), "unlocked")
        self.assertEqual(c.ok("get_setting", {"key": "theme"}), "alt")
        with open(os.path.join(c.data_dir(), "finanz.sqlite"), "rb") as f:
            self.assertNotEqual(f.read(16), b"SQLite format 3\x00", "the file is encrypted now")
        self.assertEqual(c.err("db_migrate", {"password": PASSWORD}), "db_already_encrypted")
        self.assertEqual(c.finish(), 0)


    def test_an_older_plain_database_reads_in_every_command_as_soon_as_it_is_converted(self):
        for name, older in OLDER_PLAIN_DATABASES.items():
            with self.subTest(name):
                first = self.start()
                self.assertEqual(first.finish(), 0)
                plain = sqlite3.connect(os.path.join(first.data_dir(), "finanz.sqlite"))
                plain.executescript(older)
                plain.close()

                c = self.start(root=first.root)
                self.assertRecoveryKey(c.ok("db_migrate", {"password": PASSWORD}))
                # No lock and unlock in between: the user goes from the conversion straight to the screens.
                readers = [("get_all_tx", {}), ("accounts_list", {}), ("categories_list", {}),
                           ("categories_get_budgets", {}), ("get_setting", {"key": "theme"}), ("get_all_goals", {}),
                           ("recurrings_get_all", {}), ("recurrings_detect", {}), ("notes_list", {}),
                           ("get_all_snapshots", {}), ("scenarios_list", {}), ("import_rules_get", {}),
                           ("chat_get_all", {}), ("monthly_budget_list", {}),
                           ("monthly_budget_get", {"month": "2024-01"}),
                           ("export_json", {"path": os.path.join(first.root, "export.json")})]
                failed = {}
                for command, args in readers:
                    reply = c.call(command, args)
                    if not reply.ok:
                        failed[command] = reply.value
                self.assertEqual(failed, {})

                self.assertEqual([(a["id"], a["name"], a["is_default"]) for a in c.ok("accounts_list")],
                                 [(1, "Hauptkonto", True)])
                self.assertEqual(sorted((t["desc"], t["account_id"]) for t in c.ok("get_all_tx")),
                                 [("Gehalt", 1), ("Miete", 1)])
                if name == "later version":
                    self.assertEqual([(r["desc_pattern"], r["account_id"], r["paused_until"])
                                      for r in c.ok("recurrings_get_all")], [("Miete", 1, None)])
                    self.assertEqual([(g["name"], g["category"], g["goal_type"]) for g in c.ok("get_all_goals")],
                                     [("Urlaub", None, "save")])
                    self.assertEqual(c.ok("get_setting", {"key": "theme"}), "dunkel")
                self.assertEqual(c.finish(), 0)


class Recovery(ConsoleCase):
    def test_recover_regenerate_and_change_password(self):
        c = self.start()
        first_key = self.setUpDatabase(c)
        c.ok("db_lock")
        self.assertTrue(c.err("db_recover", {"recoveryKey": "AAAA-BBBB-CCCC-DDDD", "newPassword": OTHER_PASSWORD}))
        second_key = c.ok("db_recover", {"recoveryKey": first_key, "newPassword": OTHER_PASSWORD})
        self.assertRecoveryKey(second_key)
        self.assertTrue(second_key != first_key, "recovery issued the old key again")
        self.assertEqual(c.ok("db_status"), "unlocked")

        c.ok("db_lock")
        self.assertEqual(c.err("db_unlock", {"password": PASSWORD}), "Falsches Passwort.")
        self.assertIs(c.ok("db_unlock", {"password": OTHER_PASSWORD}), True)

        self.assertEqual(c.err("db_regenerate_recovery", {"password": PASSWORD}), "pw_wrong")
        self.assertRecoveryKey(c.ok("db_regenerate_recovery", {"password": OTHER_PASSWORD}))
        self.assertEqual(c.call("recovery_take_pending").raw, "null")

        self.assertTrue(c.err("db_change_password", {"oldPassword": PASSWORD, "newPassword": THIRD_PASSWORD}))
        new_key = c.ok("db_change_password", {"oldPassword": OTHER_PASSWORD, "newPassword": THIRD_PASSWORD})
        self.assertRecoveryKey(new_key)
        c.ok("db_lock")
        self.assertIs(c.ok("db_unlock", {"password": THIRD_PASSWORD}), True)

        recovery_file = os.path.join(c.data_dir(), "finanz.recovery")
        os.remove(recovery_file)
        no_key = c.call("db_change_password", {"oldPassword": THIRD_PASSWORD, "newPassword": PASSWORD})
        self.assertEqual(no_key.raw, '""', "without a recovery file the reply is the empty text, not null")
        self.assertFalse(os.path.exists(recovery_file), "no recovery file is created")
        c.ok("db_lock")
        self.assertIs(c.ok("db_unlock", {"password": PASSWORD}), True)
        self.assertEqual(c.finish(), 0)


class Backups(ConsoleCase):
    def test_create_list_open_cleanup_delete_and_restore(self):
        c = self.start()
        self.assertEqual(c.err("backup_create", {}), "no_db")
        self.setUpDatabase(c)
        c.ok("set_setting", {"key": "marker", "value": "before"})
        manual = c.ok("backup_create", {})
        self.assertRegex(manual, r"^Morvane-backup-\d{4}-\d\d-\d\d_\d{6}-manual\.sqlite$")
        self.assertEqual(c.err("backup_create", {"label": 7}),
                         "invalid args `label` for command `backup_create`: invalid type: integer `7`, expected a string")

        folder = c.ok("backup_dir_path")
        self.assertTrue(os.path.isdir(folder))
        self.assertTrue(os.path.isfile(os.path.join(folder, manual)))
        listing = c.call("backup_list")
        self.assertTrue(listing.raw.startswith('[{"filename":"'), "entries keep their key order")
        self.assertIn(manual, [entry["filename"] for entry in listing.value])
        self.assertEqual(set(listing.value[0]), {"filename", "modified", "size"})

        self.assertEqual(c.call("backup_open_folder").raw, "null")
        self.assertEqual(c.opened_arguments(1), [[folder]])

        c.ok("set_setting", {"key": "marker", "value": "after"})
        restored = c.ok("backup_restore", {"filename": manual, "password": PASSWORD})
        self.assertTrue(restored == "", "same password: no new recovery key")
        self.assertEqual(c.ok("db_status"), "locked")
        c.ok("db_unlock", {"password": PASSWORD})
        self.assertEqual(c.ok("get_setting", {"key": "marker"}), "before")

        count = len(c.ok("backup_list"))
        self.assertGreaterEqual(count, 2, "the restore kept a copy of the replaced database")
        deleted = c.call("backup_cleanup", {"keep": 1})
        self.assertEqual(deleted.raw, str(count - 1))
        remaining = c.ok("backup_list")
        self.assertEqual(len(remaining), 1)
        self.assertEqual(c.call("backup_delete", {"filename": remaining[0]["filename"]}).raw, "null")
        self.assertEqual(c.ok("backup_list"), [])
        self.assertEqual(c.err("backup_delete", {"filename": "../finanz.sqlite"}), "backup_invalid_name")
        self.assertEqual(c.finish(), 0)


class Profiles(ConsoleCase):
    def test_create_switch_edit_and_delete(self):
        c = self.start()
        self.setUpDatabase(c)
        owner = c.ok("profiles_list")
        self.assertEqual([(p["id"], p["is_owner"]) for p in owner], [(1, True)])

        self.assertEqual(c.err("profiles_create", {"name": "Bert", "password": "kurz", "color": "#f00"}),
                         "pw_too_short")
        self.assertRecoveryKey(c.ok("profiles_create", {"name": "Bert", "password": OTHER_PASSWORD, "color": "#f00"}))
        self.assertTrue(os.path.isfile(os.path.join(c.data_dir(), "finanz_p2.sqlite")))
        listing = c.call("profiles_list")
        self.assertTrue(listing.raw.startswith('[{"id":1,"name":'), "profiles keep their field order")
        self.assertEqual([p["id"] for p in listing.value], [1, 2])

        self.assertEqual(c.err("profile_switch", {"profileId": -1}),
                         "invalid args `profileId` for command `profile_switch`: invalid value: integer `-1`, expected u32")
        self.assertEqual(c.err("profile_switch", {"profileId": 4294967296}),
                         "invalid args `profileId` for command `profile_switch`: "
                         "invalid value: integer `4294967296`, expected u32")
        self.assertEqual(c.err("profile_switch", {"profileId": 3}), "profile_not_found")
        self.assertEqual(c.ok("profile_switch", {"profileId": 2}), "locked")
        self.assertEqual(c.err("get_setting", {"key": "theme"}), LOCKED)
        self.assertIs(c.ok("db_unlock", {"password": OTHER_PASSWORD}), True)
        c.ok("set_setting", {"key": "theme", "value": "hell"})

        updated = c.call("profiles_update", {"profileId": 2, "name": "Berta", "image": None})
        self.assertTrue(updated.raw.startswith('{"id":2,"name":"Berta","color":"#f00","image":null,"is_owner":false,'))
        self.assertEqual(c.err("profiles_update", {"profileId": 1, "name": "X"}), "can_only_edit_own")

        self.assertEqual(c.err("profiles_delete", {"profileId": 2, "password": THIRD_PASSWORD}), "wrong_password")
        self.assertIs(c.ok("profiles_delete", {"profileId": 2, "password": OTHER_PASSWORD}), True)
        self.assertEqual(c.ok("db_status"), "locked", "the first profile is active again, locked")
        self.assertEqual([p["id"] for p in c.ok("profiles_list")], [1])
        self.assertFalse(os.path.exists(os.path.join(c.data_dir(), "finanz_p2.sqlite")))
        self.assertIs(c.ok("db_unlock", {"password": PASSWORD}), True)
        self.assertEqual(c.call("get_setting", {"key": "theme"}).raw, "null", "settings belong to their profile")
        self.assertEqual(c.finish(), 0)


    def test_switch_to_a_profile_without_its_database_needs_setup(self):
        c = self.start()
        self.setUpDatabase(c)
        self.assertRecoveryKey(c.ok("profiles_create", {"name": "Bert", "password": OTHER_PASSWORD, "color": "#f00"}))
        os.remove(os.path.join(c.data_dir(), "finanz_p2.sqlite"))
        self.assertEqual(c.call("profile_switch", {"profileId": 2}).raw, '"needs_setup"')
        self.assertEqual(c.ok("db_status"), "needs_setup")
        self.assertEqual(c.call("profile_switch", {"profileId": 1}).raw, '"locked"')
        self.assertEqual(c.finish(), 0)


class SettingsAndLogs(ConsoleCase):
    def test_front_end_log_lines_read_and_clear(self):
        c = self.start()
        self.assertIn("[INFO] [app] Morvane started", c.ok("log_get", {}))
        self.assertEqual(c.call("log_frontend", {"level": "WARN", "source": "ui", "message": "hallo welt"}).raw, "null")
        last = c.ok("log_get", {"lines": 1})
        self.assertRegex(last, r"^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[WARN\] \[ui\] hallo welt$")
        self.assertEqual(c.err("log_get", {"lines": -5}),
                         "invalid args `lines` for command `log_get`: invalid value: integer `-5`, expected u64")
        self.assertEqual(c.call("log_clear").raw, "null")
        self.assertNotIn("hallo welt", c.ok("log_get", {"lines": None}))
        self.assertEqual(c.finish(), 0)


class FileUtilities(ConsoleCase):
    def test_read_and_write_files_while_locked(self):
        c = self.start()
        path = os.path.join(c.root, "bytes.bin")
        self.assertEqual(c.call("write_binary_file", {"path": path, "data": [0, 10, 255]}).raw, "null")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), b"\x00\x0a\xff")
        self.assertEqual(c.call("read_binary_file", {"path": path}).raw, "[0,10,255]")
        open(path, "wb").close()
        self.assertEqual(c.call("read_binary_file", {"path": path}).raw, "[]")
        self.assertEqual(c.err("read_binary_file", {"path": os.path.join(c.root, "missing")}),
                         "Datei konnte nicht gelesen werden: No such file or directory (os error 2)")
        self.assertEqual(c.err("write_binary_file", {"path": os.path.join(c.root, "no", "f"), "data": [1]}),
                         "No such file or directory (os error 2)")

        self.assertEqual(c.err("write_binary_file", {"path": path, "data": [256]}),
                         "invalid args `data` for command `write_binary_file`: invalid value: integer `256`, expected u8")
        self.assertEqual(c.err("write_binary_file", {"path": path, "data": "AAE="}),
                         "invalid args `data` for command `write_binary_file`: "
                         "invalid type: string \"AAE=\", expected a sequence")

        cut_short = path + "\u0000.bak"
        self.assertEqual(c.err("write_binary_file", {"path": cut_short, "data": [7]}), "Invalid argument (os error 22)")
        self.assertEqual(c.err("read_binary_file", {"path": cut_short}),
                         "Datei konnte nicht gelesen werden: Invalid argument (os error 22)")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), b"", "the file before the NUL is left alone")

        text_path = os.path.join(c.root, "abcd.txt")
        self.assertEqual(c.call("write_base64_file", {"path": text_path, "base64Data": "QUJD\r\nRA=="}).raw, "null")
        with open(text_path, "rb") as f:
            self.assertEqual(f.read(), b"ABCD")
        bad_path = os.path.join(c.root, "bad.txt")
        self.assertEqual(c.err("write_base64_file", {"path": bad_path, "base64Data": "QU*D"}), "Invalid base64 char: *")
        self.assertFalse(os.path.exists(bad_path))
        self.assertEqual(c.finish(), 0)

    def test_url_goes_to_the_handler_as_one_argument(self):
        c = self.start()
        marker = os.path.join(c.root, "pwned")
        url = "https://example.test/a b?x=1&y='2'|\"3\";touch %s $(touch %s)" % (marker, marker)
        self.assertEqual(c.call("open_external_url", {"url": url}).raw, "null")
        self.assertEqual(c.opened_arguments(1), [[url]])
        self.assertFalse(os.path.exists(marker))
        self.assertEqual(c.finish(), 0)

    def test_device_id_and_platform(self):
        c = self.start(env={"USERNAME": "anna"})
        expected = hashlib.sha256((socket.gethostname() + ":anna").encode()).hexdigest()
        self.assertEqual(c.ok("api_device_id"), expected)
        self.assertEqual(c.ok("api_device_id", {"ignored": 1}), expected)
        self.assertEqual(c.ok("app_platform", {"anything": [1]}), "linux")
        self.assertEqual(c.finish(), 0)


class ArgumentErrors(ConsoleCase):
    def test_rejections_name_key_and_command(self):
        c = self.start()
        for name in ("APP_PLATFORM", "app_platform ", "app_platformx", "db_"):
            error = c.err(name)
            self.assertIn("not found", error)
            self.assertIn(name, error)
        self.assertEqual(c.err("db_unlock", {}),
                         "invalid args `password` for command `db_unlock`: command db_unlock missing required key password")
        self.assertEqual(c.err("db_unlock", {"Password": PASSWORD}),
                         "invalid args `password` for command `db_unlock`: command db_unlock missing required key password")
        self.assertEqual(c.err("db_unlock", {"password": None}),
                         "invalid args `password` for command `db_unlock`: invalid type: null, expected a string")
        self.assertEqual(c.err("set_setting", {"key": "theme"}),
                         "invalid args `value` for command `set_setting`: command set_setting missing required key value")
        self.assertEqual(c.err("set_setting", {"key": 5}),
                         "invalid args `key` for command `set_setting`: invalid type: integer `5`, expected a string")
        self.assertEqual(c.err("backup_cleanup", {"keep": 1.5}),
                         "invalid args `keep` for command `backup_cleanup`: invalid type: floating point `1.5`, expected u64")
        self.assertEqual(c.err("backup_cleanup", {"keep": -1}),
                         "invalid args `keep` for command `backup_cleanup`: invalid value: integer `-1`, expected u64")
        self.assertEqual(c.err("profiles_update", {"profileId": 1, "name": None, "color": 3}),
                         "invalid args `color` for command `profiles_update`: invalid type: integer `3`, expected a string")
        self.assertEqual(c.err("db_change_password", {"oldPassword": [], "newPassword": 1}),
                         "invalid args `oldPassword` for command `db_change_password`: "
                         "invalid type: sequence, expected a string")
        self.assertEqual(c.err("db_unlock", ["not an object"]),
                         "invalid args `password` for command `db_unlock`: command db_unlock missing required key password")
        reply = c.wait_reply(c.send({"cmd": "db_unlock", "bytes": [1, 2, 3]}), "db_unlock")
        self.assertEqual(reply.value, "invalid args `password` for command `db_unlock`: command db_unlock expected a "
                                      "value for key password but the IPC call used a bytes payload")
        self.assertEqual(c.ok("db_status"), "needs_setup", "no rejected call changed anything")
        self.assertEqual(c.finish(), 0)


    def test_a_value_nested_a_hundred_thousand_levels_deep(self):
        c = self.start()
        deep = "[" * 100000 + "]" * 100000  # written by hand: Python's own encoder would recurse

        def call(request_id, command, args_text):
            c.send_line('{"id":%d,"cmd":"%s","args":%s}' % (request_id, command, args_text))
            return c.wait_reply(request_id, command)

        ignored = call(9001, "app_platform", '{"ignored":%s}' % deep)
        self.assertEqual((ignored.ok, ignored.value), (True, "linux"))
        refused = call(9002, "read_binary_file", '{"path":%s}' % deep)
        self.assertEqual((refused.ok, refused.value), (False, "invalid args `path` for command `read_binary_file`: "
                                                              "invalid type: sequence, expected a string"))
        self.assertEqual(c.finish(), 0)


class WindowAndTray(ConsoleCase):
    def window_after(self, console, control):
        """The window's (visible, focused) state that the host reports after a control line."""
        reply = console.control(control)
        self.assertTrue(reply.ok, control)
        return reply.value["visible"], reply.value["focused"]

    def test_close_hides_to_the_tray_and_the_tray_brings_it_back(self):
        c = self.start()
        self.setUpDatabase(c)
        hidden, shown = (False, False), (True, True)
        self.assertEqual(self.window_after(c, "close-window"), hidden)
        self.assertEqual(c.ok("db_status"), "unlocked", "hiding the window leaves the database open")
        self.assertEqual(self.window_after(c, "tray-click"), shown, "a left click shows and focuses the window")
        self.assertEqual(self.window_after(c, "close-window"), hidden)
        self.assertEqual(self.window_after(c, "close-window"), hidden)
        self.assertEqual(self.window_after(c, "tray-show"), shown, "the item show shows and focuses the window")
        self.assertEqual(c.ok("app_platform"), "linux", "closing the window does not end the program")
        minimized = c.events_named("tray-minimized")
        self.assertEqual(len(minimized), 3, "one event for each close request")
        self.assertTrue(all(event["payload"] is None for event in minimized))
        c.send({"host": "tray-quit"})
        self.assertEqual(c.wait_exit(), 0)

    def test_app_quit_ends_with_code_zero(self):
        c = self.start()
        c.send({"cmd": "app_quit"})
        self.assertEqual(c.wait_exit(), 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: console_test.py <morvane> [TestCase ...]")
    MORVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
