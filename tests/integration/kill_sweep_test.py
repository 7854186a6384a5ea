#!/usr/bin/env python3
"""Kill sweep: every command that gives a database a password is killed (SIGKILL) at a spread of
moments across its run, and the data folder it leaves is checked by a fresh process: exactly one
of the passwords in play opens the database, the settings are all there, and the newest recovery
key the user got (from a reply that made it out, or from recovery_take_pending after the unlock)
recovers it.

python3 kill_sweep_test.py <morvane> [KillSweep ...]. MORVANE_KILL_SWEEP_TRIALS sets the number
of kill moments in each spread per command (default 6); the sweep prints how many
trials ended before, during and after the command's work, never a key or a password.
"""

import concurrent.futures
import os
import shutil
import sqlite3
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
import console_test  # noqa: E402
from console_driver import Console  # noqa: E402
from console_test import ConsoleCase, OTHER_PASSWORD, PASSWORD, THIRD_PASSWORD  # noqa: E402

TRIALS = int(os.environ.get("MORVANE_KILL_SWEEP_TRIALS", "6"))
WORKERS = max(2, min(8, os.cpu_count() or 2))
SETTINGS = {"theme": "dunkel", "lang": "de", "currency": "EUR"}
PROFILE_PASSWORD = "Profil2025"


def wait_for_file(path, console, request_id, timeout=60):
    """Returns once `path` exists, or once the command has replied (the file came and went)."""
    deadline = time.monotonic() + timeout
    while not os.path.exists(path) and request_id not in console.replies and time.monotonic() < deadline:
        time.sleep(0.0002)


class Trial:
    """One run of the command in a copy of the template folder, killed after `delay` seconds."""

    def __init__(self, template, delay):
        self.root = tempfile.mkdtemp(prefix="morvane-kill-")
        shutil.rmtree(self.root)
        shutil.copytree(template, self.root, symlinks=True)
        self.delay = delay
        self.reply = None  # the command's reply, when it was written before the kill

    def run(self, before, command, args, trigger=None):
        """Kills `delay` seconds after the command was sent, or after the file `trigger` (a name
        in the data folder) first appeared."""
        console = Console(console_test.MORVANE, root=self.root)
        try:
            for name, arguments in before:
                console.ok(name, arguments)
            request_id = console.send({"cmd": command, "args": args})
            if trigger:
                wait_for_file(os.path.join(console.data_dir(), trigger), console, request_id)
            time.sleep(self.delay)
            console.process.kill()
            console.wait_exit()
            self.reply = console.replies.get(request_id)
        finally:
            console.close()

    def console(self):
        return Console(console_test.MORVANE, root=self.root)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class KillSweep(ConsoleCase):
    """One test per command: a template folder is made once, then every trial runs on a copy."""

    def make_template(self, build):
        root = tempfile.mkdtemp(prefix="morvane-kill-template-")
        self.addCleanup(shutil.rmtree, root, True)
        console = Console(console_test.MORVANE, root=root)
        try:
            held = build(console)
            self.assertEqual(console.finish(), 0)
            data_dir = console.data_dir()
        finally:
            console.close()
        # The keys of the template were seen: what the program removes a few seconds after a key
        # went out goes now, so that the trials start from a settled folder.
        for name in os.listdir(data_dir):
            if name.endswith(".recovery.staged"):
                os.remove(os.path.join(data_dir, name))
        return root, held

    def sweep(self, template, before, command, args, check, stem="finanz", extra_triggers=(), change=".sqlite.tmp"):
        """Kills the command at TRIALS moments spread across its whole run, and at TRIALS more
        spread after each of the files that mark its steps first appears: the staged key (the
        database is about to change its password) and the file that is to take the database's
        name (the keyed copy or the new database, made, checked, renamed over the old one and
        followed by the staged key put in place; `change` names it after the stem). The spans are
        timed as the trials run, WORKERS at once."""
        triggers = [None, stem + ".recovery.staged", stem + change] + list(extra_triggers)

        def timed(_):
            trial = Trial(template, 0)
            console = trial.console()
            try:
                for name, arguments in before:
                    console.ok(name, arguments)
                started = time.monotonic()
                request_id = console.send({"cmd": command, "args": args})
                seen = []
                for trigger in triggers[1:]:
                    wait_for_file(os.path.join(console.data_dir(), trigger), console, request_id)
                    seen.append(time.monotonic())
                reply = console.wait_reply(request_id, command)
                self.assertTrue(reply.ok, "%s failed: %s" % (command, reply.value))
                done = time.monotonic()
                return [done - started] + [done - at for at in seen]
            finally:
                console.close()
                trial.remove()

        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            spans = [max(column) for column in zip(*pool.map(timed, range(WORKERS)))]

        runs = [(span * 1.1 * i / max(1, TRIALS - 1), trigger)
                for span, trigger in zip(spans, triggers) for i in range(TRIALS)]
        outcomes = {"before": 0, "during": 0, "replied": 0}

        def one(run):
            delay, trigger = run
            trial = Trial(template, delay)
            try:
                trial.run(before, command, args, trigger)
                return check(trial)
            finally:
                trial.remove()

        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            for outcome in pool.map(one, runs):
                outcomes[outcome] += 1
        print("%s: %d kills over %s ms: %d before the change, %d after it but before the reply, %d after the reply" %
              (command, len(runs), " / ".join("%.0f" % (span * 1000) for span in spans), outcomes["before"],
               outcomes["during"], outcomes["replied"]), file=sys.stderr)

    # ---- the checks ----

    def open_and_recover(self, console, candidates, newest_key, settings=SETTINGS):
        """Exactly one candidate opens the database; the newest key recovers it. Returns which opened."""
        # A wrong password leaves the connection of a right one in place.
        opened = [p for p in candidates if console.call("db_unlock", {"password": p}).ok]
        self.assertEqual(len(opened), 1, "exactly one password opens the database")
        pending = console.ok("recovery_take_pending")
        for key, value in settings.items():
            self.assertEqual(console.ok("get_setting", {"key": key}), value, "a setting is lost")
        key = pending or newest_key
        recovered = console.call("db_recover", {"recoveryKey": key, "newPassword": THIRD_PASSWORD})
        self.assertTrue(recovered.ok, "the newest recovery key does not recover the database: %s" %
                        (recovered.value,))
        for key, value in settings.items():
            self.assertEqual(console.ok("get_setting", {"key": key}), value, "a setting is lost on recovery")
        return opened[0], pending is not None

    def outcome(self, trial, changed, pending):
        if trial.reply is not None:
            return "replied"
        return "during" if changed or pending else "before"

    def check_password_change(self, old, new, old_key, settings=SETTINGS):
        def check(trial):
            if trial.reply is not None:
                self.assertTrue(trial.reply.ok, "the command failed: %s" % (trial.reply.value,))
            c = trial.console()
            try:
                newest = trial.reply.value if trial.reply is not None else old_key
                opened, pending = self.open_and_recover(c, [old, new] if old != new else [old], newest, settings)
                self.assertEqual(c.finish(), 0)
            finally:
                c.close()
            return self.outcome(trial, opened == new and old != new, pending)
        return check

    # ---- one test per command ----

    def password_template(self):
        def build(c):
            key = self.setUpDatabase(c)
            for name, value in SETTINGS.items():
                c.ok("set_setting", {"key": name, "value": value})
            return key
        return self.make_template(build)

    def test_change_password(self):
        template, key = self.password_template()
        self.sweep(template, [("db_unlock", {"password": PASSWORD})], "db_change_password",
                   {"oldPassword": PASSWORD, "newPassword": OTHER_PASSWORD},
                   self.check_password_change(PASSWORD, OTHER_PASSWORD, key))

    def test_recover(self):
        template, key = self.password_template()
        self.sweep(template, [], "db_recover", {"recoveryKey": key, "newPassword": OTHER_PASSWORD},
                   self.check_password_change(PASSWORD, OTHER_PASSWORD, key))

    def test_regenerate_recovery(self):
        template, key = self.password_template()
        # No database is made here: the recovery file's temporary file marks the change.
        self.sweep(template, [], "db_regenerate_recovery", {"password": PASSWORD},
                   self.check_password_change(PASSWORD, PASSWORD, key), change=".recovery.tmp")

    def test_restore(self):
        def build(c):
            self.setUpDatabase(c)
            for name, value in SETTINGS.items():
                c.ok("set_setting", {"key": name, "value": value})
            backup = c.ok("backup_create", {"label": "sweep"})
            key = c.ok("db_change_password", {"oldPassword": PASSWORD, "newPassword": OTHER_PASSWORD})
            return backup, key
        template, (backup, key) = self.make_template(build)
        # The backup holds the first password; the database the second, with its key.
        self.sweep(template, [("db_unlock", {"password": OTHER_PASSWORD})], "backup_restore",
                   {"filename": backup, "password": PASSWORD},
                   self.check_password_change(OTHER_PASSWORD, PASSWORD, key))

    def test_setup(self):
        template, _ = self.make_template(lambda c: c.ok("db_status"))

        def check(trial):
            c = trial.console()
            try:
                if c.ok("db_status") == "needs_setup":
                    self.assertIsNone(trial.reply, "a reply with a key for a database that is not there")
                    self.setUpDatabase(c)  # nothing stands in the way of a new setup
                    return "before"
                newest = trial.reply.value if trial.reply is not None else None
                _, pending = self.open_and_recover(c, [PASSWORD], newest, settings={})
                self.assertEqual(c.finish(), 0)
                return self.outcome(trial, True, pending)
            finally:
                c.close()
        self.sweep(template, [], "db_setup", {"password": PASSWORD}, check)

    def test_migrate(self):
        def build(c):
            path = os.path.join(c.data_dir(), "finanz.sqlite")
            with sqlite3.connect(path) as plain:
                plain.execute("CREATE TABLE tx (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, "
                              "desc TEXT NOT NULL, category TEXT NOT NULL, amount REAL NOT NULL, type TEXT NOT NULL)")
                plain.execute("CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
                plain.executemany("INSERT INTO app_settings VALUES (?, ?)", SETTINGS.items())
            plain.close()
            return None
        template, _ = self.make_template(lambda c: (c.ok("db_status"), build(c)))

        def check(trial):
            c = trial.console()
            try:
                if c.ok("db_status") == "needs_migration":
                    self.assertIsNone(trial.reply)
                    path = os.path.join(c.data_dir(), "finanz.sqlite")
                    with sqlite3.connect(path) as plain:
                        self.assertEqual(dict(plain.execute("SELECT key, value FROM app_settings")), SETTINGS)
                    plain.close()
                    c.ok("db_migrate", {"password": PASSWORD})
                    return "before"
                newest = trial.reply.value if trial.reply is not None else None
                _, pending = self.open_and_recover(c, [PASSWORD], newest)
                self.assertEqual(c.finish(), 0)
                return self.outcome(trial, True, pending)
            finally:
                c.close()
        self.sweep(template, [], "db_migrate", {"password": PASSWORD}, check)

    def test_create_profile(self):
        def build(c):
            key = self.setUpDatabase(c)
            for name, value in SETTINGS.items():
                c.ok("set_setting", {"key": name, "value": value})
            self.assertEqual(len(c.ok("profiles_list")), 1)
            return key
        template, first_key = self.make_template(build)
        args = {"name": "Zweites", "password": PROFILE_PASSWORD, "color": "#22aa66"}

        def check(trial):
            c = trial.console()
            try:
                listed = [p["id"] for p in c.ok("profiles_list")]
                if listed == [1]:
                    self.assertIsNone(trial.reply)
                    # A killed create never blocks the next one, and takes the same place.
                    newest = c.ok("profiles_create", args)
                    outcome = "before"
                else:
                    self.assertEqual(listed, [1, 2])
                    newest = trial.reply.value if trial.reply is not None else None
                    outcome = None
                self.assertEqual(c.ok("profile_switch", {"profileId": 2}), "locked")
                _, pending = self.open_and_recover(c, [PROFILE_PASSWORD], newest, settings={})
                if outcome is None:
                    outcome = self.outcome(trial, True, pending)
                self.assertEqual(c.ok("profile_switch", {"profileId": 1}), "locked")
                self.open_and_recover(c, [PASSWORD], first_key)
                self.assertEqual(c.finish(), 0)
                return outcome
            finally:
                c.close()
        self.sweep(template, [], "profiles_create", args, check, stem="finanz_p2",
                   extra_triggers=["profiles.json.tmp"])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: kill_sweep_test.py <morvane> [TestCase ...]")
    console_test.MORVANE = os.path.abspath(sys.argv[1])
    import unittest
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
