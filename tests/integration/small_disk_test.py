#!/usr/bin/env python3
"""A data folder on a nearly full disk: a tmpfs of a few MB, mounted as the data folder (root
only), holding a database of about 1 MB with about 300 kB left free. A password change and a
recovery either reply an error and leave the old password, the old recovery key and every
booking in force, or succeed completely; after space is freed both succeed, and every key the
user got recovers the database.

python3 small_disk_test.py <morvane> [SmallDisk ...]. Skipped, with the reason, when the test
does not run as root or the tmpfs cannot be mounted.
"""

import os
import shutil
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


def unmount(path):
    for attempt in range(50):
        if subprocess.run(["umount", path], capture_output=True).returncode == 0:
            return
        time.sleep(0.1)  # a process that was killed may still hold a file there
    subprocess.run(["umount", "-l", path], capture_output=True)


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


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: small_disk_test.py <morvane> [SmallDisk ...]")
    console_test.MORVANE = os.path.abspath(sys.argv[1])
    import unittest
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
