#!/usr/bin/env python3
"""The console against a hostile caller: special files given to the file utilities, a NUL byte
and an overlong line in the input, a second process on the same data folder, and the modes of
the files it writes. python3 console_safety_test.py <morvane> [TestCase ...]."""

import os
import stat
import sys
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
import console_test  # noqa: E402
from console_test import ConsoleCase, PASSWORD  # noqa: E402

MAX_LINE = 64 * 1024 * 1024
NOT_REGULAR = "Not a regular file"


class SpecialFiles(ConsoleCase):
    def test_the_file_utilities_take_regular_files_only_and_never_wait(self):
        c = self.start()
        fifo = os.path.join(c.root, "fifo")
        os.mkfifo(fifo)
        started = time.monotonic()
        for path in (fifo, "/dev/stdin", "/dev/zero"):
            self.assertEqual(c.err("read_binary_file", {"path": path}),
                             "Datei konnte nicht gelesen werden: " + NOT_REGULAR, path)
        for path in (fifo, "/dev/stdout", "/dev/stderr", "/dev/null"):
            self.assertEqual(c.err("write_binary_file", {"path": path, "data": [123, 10]}), NOT_REGULAR, path)
            self.assertEqual(c.err("write_base64_file", {"path": path, "base64Data": "e30K"}), NOT_REGULAR, path)
        self.assertLess(time.monotonic() - started, 30, "a special file held the console up")

        big = os.path.join(c.root, "big")
        with open(big, "wb") as f:
            f.truncate(MAX_LINE + 1)  # sparse: costs no disk
        self.assertEqual(c.err("read_binary_file", {"path": big}),
                         "Datei konnte nicht gelesen werden: File too large (more than 67108864 bytes)")
        self.assertEqual(c.ok("app_platform"), "linux", "the console answers on")
        self.assertEqual(c.finish(), 0)
        self.assertTrue(all('"id"' in line for line in c.lines), "nothing but replies reached the output")


class HostileLines(ConsoleCase):
    def test_a_nul_byte_or_an_overlong_line_is_refused_and_serving_goes_on(self):
        c = self.start()
        c.send_line('{"id":1,"cmd":"app_platform"}\0{"id":2,"cmd":"app_quit"}')
        c.send_line('{"id":3,"cmd":"write_binary_file","args":{"path":"x","data":[' + "1," * (MAX_LINE // 2) + '1]}}')
        c.next_id = 4
        self.assertEqual(c.ok("app_platform"), "linux", "the app_quit after the NUL did not run")
        self.assertNotIn(1, c.replies, "the command before the NUL did not run either")
        with c.changed:
            refused = [line for line in c.lines if '"id":null' in line]
        self.assertEqual(refused, ['{"id":null,"err":"malformed line: the line holds a NUL byte"}',
                                   '{"id":null,"err":"malformed line: the line is longer than 67108864 bytes"}'])
        self.assertFalse(os.path.exists(os.path.join(c.root, "x")))
        self.assertEqual(c.finish(), 0)


class SecondProcess(ConsoleCase):
    def test_a_second_start_on_the_same_folder_is_refused_while_the_first_runs_on(self):
        first = self.start()
        self.setUpDatabase(first)
        first.ok("set_setting", {"key": "theme", "value": "dunkel"})

        second = self.start(root=first.root)
        self.assertEqual(second.wait_exit(), 3)
        deadline = time.monotonic() + 10
        while not second.stderr_text and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertIn("Morvane is already running with the data folder", second.stderr_text.decode("utf-8"))
        self.assertEqual(second.lines, [], "the second process answered nothing")

        self.assertEqual(first.ok("db_status"), "unlocked")
        self.assertEqual(first.ok("get_setting", {"key": "theme"}), "dunkel")
        self.assertEqual(first.finish(), 0)

        third = self.start(root=first.root)
        self.assertEqual(third.ok("db_status"), "locked", "the lock ends with its process")
        self.assertEqual(third.finish(), 0)


class PrivateFiles(ConsoleCase):
    def test_the_data_folder_and_its_files_are_the_users_alone(self):
        c = self.start()
        self.setUpDatabase(c)
        c.ok("backup_create", {})
        c.ok("profiles_list")
        c.ok("db_lock")
        c.ok("db_unlock", {"password": PASSWORD})  # the day's automatic backup
        folder = c.data_dir()
        self.assertEqual(c.finish(), 0)

        def mode(path):
            return stat.S_IMODE(os.stat(path).st_mode)
        self.assertEqual(mode(folder), 0o700)
        self.assertEqual(mode(os.path.join(folder, "backups")), 0o700)
        for name in ("finanz.sqlite", "finanz.recovery", "morvane.log", "profiles.json"):
            self.assertEqual(mode(os.path.join(folder, name)), 0o600, name)
        backups = os.listdir(os.path.join(folder, "backups"))
        self.assertEqual(len(backups), 2)
        for name in backups:
            self.assertEqual(mode(os.path.join(folder, "backups", name)), 0o600, name)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: console_safety_test.py <morvane> [TestCase ...]")
    console_test.MORVANE = os.path.abspath(sys.argv[1])
    import unittest
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
