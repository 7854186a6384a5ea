#!/usr/bin/env python3
"""Kill tests: SIGKILL in the middle of a bulk insertion and of a password change, then a restart.

Each test sends the command, kills the process after a delay taken from a ladder that spans the
command's own duration (measured first), and checks the database after a restart: it unlocks with
a password that was valid, and holds all of the rows or none of them. Kills that land after the
reply prove nothing and do not count; every test must land at least one kill before it.
"""

import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
import time

from console_test import OTHER_PASSWORD, PASSWORD, THIRD_PASSWORD
from finance_support import FinanceCase, main, tx

BULK_ROWS = 100_000
KILL_FRACTIONS = (0.2, 0.4, 0.6, 0.8, 0.9, 0.95)


class KillDuringCommands(FinanceCase):
    def timed(self, console, command, args):
        start = time.monotonic()
        reply = console.call(command, args)
        return reply, time.monotonic() - start

    def kill_after(self, console, command, args, delay):
        """Sends the command, kills after `delay` seconds; True when no reply had arrived."""
        request_id = console.send({"cmd": command, "args": args})
        time.sleep(delay)
        with console.changed:
            answered = request_id in console.replies
        console.process.kill()
        console.process.wait()
        return not answered

    def test_bulk_insert_keeps_all_rows_or_none(self):
        rows = [tx("2024-%02d-%02d" % (i % 12 + 1, i % 28 + 1), "Buchung %d" % i, 1 + i % 500, category="Test")
                for i in range(BULK_ROWS)]
        probe = self.unlocked()
        reply, duration = self.timed(probe, "bulk_insert_tx", {"list": rows})
        self.assertTrue(reply.ok)
        probe.finish()

        interrupted = 0
        for fraction in KILL_FRACTIONS:
            c = self.unlocked()
            c.ok("add_tx", {"tx": tx("2023-01-01", "vorher", 1)})
            if not self.kill_after(c, "bulk_insert_tx", {"list": rows}, duration * fraction):
                continue
            interrupted += 1
            again = self.start(root=c.root)
            self.assertIs(again.ok("db_unlock", {"password": PASSWORD}), True)
            self.assertIn(len(again.ok("get_all_tx")), (1, BULK_ROWS + 1), "all rows or none, at %.2f" % fraction)
            self.assertEqual(again.finish(), 0)
        self.assertGreater(interrupted, 0, "no kill landed before the reply")

    def test_password_change_leaves_one_valid_password_and_a_matching_recovery_key(self):
        filler = [tx("2024-01-01", "Füllung %d" % i, 1) for i in range(20_000)]
        probe = self.unlocked()
        probe.ok("bulk_insert_tx", {"list": filler})
        reply, duration = self.timed(probe, "db_change_password", {"oldPassword": PASSWORD, "newPassword": OTHER_PASSWORD})
        self.assertTrue(reply.ok)
        probe.finish()

        interrupted = 0
        for fraction in KILL_FRACTIONS:
            c = self.start()
            first_key = self.setUpDatabase(c)
            c.ok("bulk_insert_tx", {"list": filler})
            args = {"oldPassword": PASSWORD, "newPassword": OTHER_PASSWORD}
            if not self.kill_after(c, "db_change_password", args, duration * fraction):
                continue
            interrupted += 1
            again = self.start(root=c.root)
            if again.call("db_unlock", {"password": PASSWORD}).ok:
                working = PASSWORD
            else:
                self.assertIs(again.ok("db_unlock", {"password": OTHER_PASSWORD}), True, "neither password opens it")
                working = OTHER_PASSWORD
            self.assertEqual(len(again.ok("get_all_tx")), len(filler))
            pending = again.call("recovery_take_pending")
            key = pending.value if pending.ok and pending.value else first_key
            again.ok("db_lock")
            self.assertRecoveryKey(again.ok("db_recover", {"recoveryKey": key, "newPassword": THIRD_PASSWORD}))
            again.ok("db_lock")
            self.assertIs(again.ok("db_unlock", {"password": THIRD_PASSWORD}), True,
                          "the recovery key does not match the %s password" % ("old" if working == PASSWORD else "new"))
            self.assertEqual(again.finish(), 0)
        self.assertGreater(interrupted, 0, "no kill landed before the reply")


if __name__ == "__main__":
    main()
