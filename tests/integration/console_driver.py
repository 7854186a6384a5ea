"""Drives `morvane --console` over its JSON-lines protocol, for the end-to-end tests.

Each Console runs one process in a data folder of its own (XDG_DATA_HOME and HOME point into a
fresh temporary folder) with a stand-in "xdg-open" first on PATH, so nothing reaches the real
desktop: every start of the URL handler is recorded as one file holding its arguments.

Replies keep their exact text (`raw`) beside the parsed value, because number formats and key
order are part of the interface. Failure messages name commands only, never the arguments: these
carry passwords and recovery keys.
"""

import json
import os
import queue
import shutil
import subprocess
import tempfile
import sys
import threading
import time
import unittest

# Whether the program under test carries the test seams; ctest passes the build's setting.
BUILT_WITH_SEAMS = os.environ.get("MORVANE_BUILT_WITH_SEAMS") == "ON"
needs_seams = unittest.skipUnless(BUILT_WITH_SEAMS, "needs a build with MORVANE_TEST_HOOKS")
SKIPPED_EXIT_CODE = 77  # what ctest is told to read as "skipped"

TIMEOUT_SECONDS = 120  # a generous bound for one reply; SQLCipher's key derivation is slow by design

FAKE_XDG_OPEN = """#!/bin/sh
n=$(date +%s%N)
printf '%s\\0' "$@" > "{opened}/.$n.tmp"
mv "{opened}/.$n.tmp" "{opened}/$n"
"""


class Reply:
    def __init__(self, line, obj):
        self.line = line
        self.ok = "ok" in obj
        self.value = obj.get("ok") if self.ok else obj.get("err")
        prefix = '{"id":%s,"%s":' % (json.dumps(obj["id"]), "ok" if self.ok else "err")
        self.raw = line[len(prefix):-1] if line.startswith(prefix) else None

    def __repr__(self):
        return "<Reply ok=%s>" % self.ok


class Console:
    def __init__(self, executable, env=None, root=None):
        self.root = root or tempfile.mkdtemp(prefix="morvane-console-")
        self.owns_root = root is None
        self.data_home = os.path.join(self.root, "data")
        self.home = os.path.join(self.root, "home")
        self.bin = os.path.join(self.root, "bin")
        self.opened = os.path.join(self.root, "opened")
        for folder in (self.data_home, self.home, self.bin, self.opened):
            os.makedirs(folder, exist_ok=True)
        handler = os.path.join(self.bin, "xdg-open")
        with open(handler, "w") as f:
            f.write(FAKE_XDG_OPEN.format(opened=self.opened))
        os.chmod(handler, 0o755)

        process_env = dict(os.environ)
        process_env.update({"XDG_DATA_HOME": self.data_home, "HOME": self.home,
                            "PATH": self.bin + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")})
        process_env.pop("DISPLAY", None)
        process_env.pop("WAYLAND_DISPLAY", None)
        process_env.update(env or {})
        self.process = subprocess.Popen([executable, "--console"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=process_env)
        self.next_id = 1
        self.replies = {}
        self.events = []
        self.lines = []
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.stderr_text = b""
        threading.Thread(target=self._read_stderr, daemon=True).start()

    def _read(self):
        for raw_line in self.process.stdout:
            line = raw_line.decode("utf-8").rstrip("\n")
            obj = json.loads(line)
            with self.changed:
                self.lines.append(line)
                if "event" in obj:
                    self.events.append(obj)
                else:
                    self.replies[obj["id"]] = Reply(line, obj)
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def _read_stderr(self):
        self.stderr_text = self.process.stderr.read()

    def send_line(self, text):
        self.process.stdin.write(text.encode("utf-8") + b"\n")
        self.process.stdin.flush()

    def send(self, obj):
        """Sends one request object (an "id" is added); returns its id."""
        request_id = self.next_id
        self.next_id += 1
        self.send_line(json.dumps(dict(obj, id=request_id), ensure_ascii=False, separators=(",", ":")))
        return request_id

    def wait_reply(self, request_id, what):
        deadline = time.monotonic() + TIMEOUT_SECONDS
        with self.changed:
            while request_id not in self.replies:
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None and not self.reader.is_alive():
                    raise AssertionError("no reply to %s (exit code %s)" % (what, self.process.poll()))
                self.changed.wait(min(left, 1.0))
            return self.replies[request_id]

    def call(self, command, args=None):
        request = {"cmd": command}
        if args is not None:
            request["args"] = args
        return self.wait_reply(self.send(request), command)

    def ok(self, command, args=None):
        """The parsed value of a command that must succeed."""
        reply = self.call(command, args)
        if not reply.ok:
            raise AssertionError("%s failed: %s" % (command, reply.value))
        return reply.value

    def err(self, command, args=None):
        """The error text of a command that must fail."""
        reply = self.call(command, args)
        if reply.ok:
            raise AssertionError("%s succeeded where it must fail" % command)
        return reply.value

    def control(self, name):
        return self.wait_reply(self.send({"host": name}), name)

    def events_named(self, name):
        with self.changed:
            return [e for e in self.events if e["event"] == name]

    def data_dir(self):
        """The application's data folder: the one folder it made under XDG_DATA_HOME."""
        entries = os.listdir(self.data_home)
        if len(entries) != 1:
            raise AssertionError("expected one data folder, found %d" % len(entries))
        return os.path.join(self.data_home, entries[0])

    def opened_arguments(self, count=1):
        """The argument lists of the first `count` starts of the URL handler, oldest first."""
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while True:
            names = sorted(n for n in os.listdir(self.opened) if not n.startswith("."))
            if len(names) >= count or time.monotonic() > deadline:
                break
            time.sleep(0.02)
        result = []
        for name in names:
            with open(os.path.join(self.opened, name), "rb") as f:
                result.append(f.read().decode("utf-8").split("\0")[:-1])
        return result

    def finish(self):
        """Ends the input and returns the exit code."""
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        return self.wait_exit()

    def wait_exit(self):
        code = self.process.wait(timeout=TIMEOUT_SECONDS)
        self.reader.join(timeout=TIMEOUT_SECONDS)
        return code

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            try:
                stream.close()
            except Exception:
                pass
        if self.owns_root:
            shutil.rmtree(self.root, ignore_errors=True)


def run_scenarios(argv):
    """unittest's main for `<file> <morvane> [TestCase ...]` already read into the module; exits with
    SKIPPED_EXIT_CODE when every test that ran was skipped, so ctest reports the scenario skipped."""
    result = unittest.main(module="__main__", argv=[argv[0]] + argv[2:], verbosity=2, exit=False).result
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIPPED_EXIT_CODE)
    sys.exit(0 if result.wasSuccessful() else 1)
