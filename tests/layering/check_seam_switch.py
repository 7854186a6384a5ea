#!/usr/bin/env python3
"""Checks that every file testing the seam switch reads it first: check_seam_switch.py <dir>...

MORVANE_TEST_HOOKS comes from a header of the build folder (base/test_build.h includes it), not
from the compiler's command line. A file that tested the name without that header would compile
as if the seams were off, in every build: its seams would silently be missing from the test
build. So a file whose preprocessor lines test the name must include "base/test_build.h" before
the first of them.
"""

import os
import re
import sys

CONDITION = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\bMORVANE_TEST_HOOKS\b")
INCLUDE = re.compile(r'^\s*#\s*include\s+"base/test_build\.h"')
SWITCH_HEADER = os.path.join("base", "test_build.h")


def problem(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if INCLUDE.match(line):
                return None
            if CONDITION.match(line):
                return f"{path}:{number}: tests MORVANE_TEST_HOOKS before including \"base/test_build.h\""
    return None


def main():
    problems = []
    for root in sys.argv[1:]:
        for folder, _, names in os.walk(root):
            for name in names:
                path = os.path.join(folder, name)
                if name.endswith((".cpp", ".h")) and not path.endswith(SWITCH_HEADER):
                    found = problem(path)
                    if found:
                        problems.append(found)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
