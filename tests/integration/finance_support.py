"""What the finance scenarios share: an unlocked console per test, record builders, log lines."""

import os
import re
import sys
import unittest

sys.dont_write_bytecode = True  # no cache files in the source tree
import console_test  # noqa: E402
from console_test import LOCKED, PASSWORD, ConsoleCase  # noqa: E402,F401

LOG_LINE = re.compile(r"^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[([A-Z]+)\] \[([a-z_]+)\] (.*)$")
UTC_TIMESTAMP = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00$")


def tx(date, desc, amount, type="out", category="Essen", **extra):
    record = {"date": date, "desc": desc, "category": category, "amount": amount, "type": type}
    record.update(extra)
    return record


class FinanceCase(ConsoleCase):
    def unlocked(self):
        """A console on a fresh, unlocked database."""
        console = self.start()
        self.setUpDatabase(console)
        return console

    def log_lines(self, console, source):
        """(level, message) of the log lines written by `source`, oldest first."""
        lines = []
        for line in console.ok("log_get", {"lines": 1000}).split("\n"):
            match = LOG_LINE.match(line)
            if match and match.group(2) == source:
                lines.append((match.group(1), match.group(3)))
        return lines


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: %s <morvane> [TestCase ...]" % os.path.basename(sys.argv[0]))
    console_test.MORVANE = os.path.abspath(sys.argv[1])
    unittest.main(module="__main__", argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
