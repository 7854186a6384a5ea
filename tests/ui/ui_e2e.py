#!/usr/bin/env python3
"""The front end end to end: the probe build of the desktop program under Xvfb, against the real
native side in a temporary data folder, driven by scripts that act in the page as a user would.

    ui_e2e.py PROBE CONSOLE AXE_JS OUT_DIR SCENARIO

CONSOLE is the console program: the driver asks it which native commands this build lacks, and
only those are answered by the page's stand-ins (fake_*.js). E2E_THEMES="ivory slate" limits the
tab runs to those themes; E2E_CONSOLE=1 prints the page's console messages.

Each run's pictures land in OUT_DIR/<scenario>/<theme>/; every picture comes with an axe pass and
a keyboard check. Exit status 0 when every run reported no failure and no serious violation."""
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "integration"))
from fake_peers import Reply, ScriptedServer, Signer, TestCa  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "page")
GTK_SCRIPTS = os.path.join(HERE, "..", "framework", "gtk", "scripts")
THEMES = ["ivory", "slate", "midnight", "carbon"]

# scenario -> list of runs; a run is (script, theme preset or None); runs of one scenario share
# one data folder, so a later run is the program started again.
SCENARIOS = {
    "security": [("security_screens.js", theme) for theme in THEMES],
    "persistence": [("persist_first_run.js", None), ("persist_second_run.js", None)],
    "finance": [("finance_screens.js", theme) for theme in THEMES],
    "migration": [("migration.js", None)],
    "profiles": [("profiles_and_password.js", None)],
    "tabs": [("tabs_screens.js", theme) for theme in (os.environ.get("E2E_THEMES") or " ".join(THEMES)).split()],
    "restart": [("tabs_restart_first.js", None), ("tabs_restart.js", None)],
}
# Scenarios whose data folder holds a plain (unencrypted) database before the program starts.
PLAIN_DATABASE = {"migration"}
# Start scripts beyond the splash watcher, per scenario.
START_SCRIPTS = {"finance": ["fake_finance.js"], "tabs": ["fake_finance.js", "fake_tabs.js"],
                 "restart": ["fake_finance.js", "fake_tabs.js"]}
# Scripts loaded before the run's own script, per scenario.
BODY_SCRIPTS = {"tabs": ["pdf_fixtures.js", "tabs_seed.js"], "restart": ["tabs_seed.js"]}
# The tab runs bring their own bookings; the stand-in keeps none of its own.
PREAMBLE = {"tabs": "window.__E2E_TX_COUNT__ = 0;", "restart": "window.__E2E_TX_COUNT__ = 0;"}


def missing_commands(console, names):
    """The names the console's command table does not know."""
    with tempfile.TemporaryDirectory(prefix="morvane-cmds-") as home:
        lines = "".join(json.dumps({"id": i, "cmd": n, "args": {}}) + "\n" for i, n in enumerate(names))
        done = subprocess.run([console, "--console"], input=lines, capture_output=True, text=True, timeout=60,
                              env={**os.environ, "XDG_DATA_HOME": home})
    missing = []
    for line in done.stdout.splitlines():
        reply = json.loads(line)
        if "id" in reply and reply.get("err") == "Command %s not found" % names[reply["id"]]:
            missing.append(names[reply["id"]])
    return missing


def standin_names(files):
    names = set()
    for name in files:
        names.update(re.findall(r'^ {4}"?([a-z_]+)"?: (?:function|[a-z]+,)', read(os.path.join(PAGE, name)), re.M))
    return sorted(names)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def start_xvfb():
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    return proc, ":" + number.decode().strip()


def run_probe(probe, display, data_home, script_path, start_path, extra_env):
    env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
    env.update(extra_env)
    run_dir = os.path.join(data_home, "..", "run")
    os.makedirs(run_dir, mode=0o700, exist_ok=True)
    env.update(DISPLAY=display, XDG_DATA_HOME=data_home, XDG_RUNTIME_DIR=run_dir,
               DBUS_SESSION_BUS_ADDRESS="disabled:", NO_AT_BRIDGE="1", GTK_A11Y="none")
    cmd = [probe, "--window-control"] + (["--page-console"] if os.environ.get("E2E_CONSOLE") else []) + [ "--start-script", start_path, "--script", script_path]
    done = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=600)
    output = done.stdout + done.stderr
    if os.environ.get("E2E_CONSOLE"):
        print(output)
    for line in done.stdout.splitlines():
        if line.startswith("morvane-probe "):
            return json.loads(line[len("morvane-probe "):]), output
    return None, output


ANSWER = ("Du hast **viel** für Miete ausgegeben.\n- Tipp eins\n- Tipp zwei\n"
          "<img src=x onerror=\"window.__E2E_XSS__=1\"><script>window.__E2E_XSS__=2</script>")
PACKAGE = bytes(range(256)) * 3000


class Peers:
    """The language-model server and the maker's service on loopback, for the runs that reach
    them through the test build's seams. The model server answers only once the stand-in `ollama`
    program has been started, and holds the model only after a download."""

    def __init__(self, folder):
        self.folder = folder
        self.ollama = ScriptedServer()
        os.makedirs(os.path.join(folder, "ca"))
        self.ca = TestCa(os.path.join(folder, "ca"))
        self.maker = ScriptedServer(self.ca)
        self.signer = Signer()
        self.started_flag = os.path.join(folder, "ollama-started")
        self.install_log = os.path.join(folder, "install.log")
        bin_dir = os.path.join(folder, "bin")
        os.makedirs(bin_dir)
        with open(os.path.join(bin_dir, "ollama"), "w") as f:
            f.write("#!/bin/sh\ntouch '%s'\n" % self.started_flag)
        os.chmod(os.path.join(bin_dir, "ollama"), 0o755)
        self.path = bin_dir + os.pathsep + os.environ.get("PATH", "")
        self.ollama.script("/api/tags", Reply(503, "not started", content_type="text/plain"))
        self.ollama.script("/api/pull", Reply(200, chunks=[
            '{"status":"pulling manifest"}\n', '{"status":"downloading","completed":1000000,"total":4000000}\n',
            '{"status":"downloading","completed":3000000,"total":4000000}\n', '{"status":"success"}\n'],
            between_chunks=0.4, content_type="application/x-ndjson"))
        self.ollama.script("/api/generate", Reply(200, json.dumps({"response": ANSWER})))
        url = "https://morvane.app/releases/Morvane-1.1.0.AppImage"
        # In pieces with pauses, so that the page shows the download while it runs.
        pieces = [PACKAGE[i:i + len(PACKAGE) // 4] for i in range(0, len(PACKAGE), len(PACKAGE) // 4)]
        self.maker.script("/releases/Morvane-1.1.0.AppImage", Reply(200, chunks=pieces, between_chunks=0.5,
                                                                    content_type="application/octet-stream"))
        self.maker.script("/v1/update/manifest", Reply(200, json.dumps({
            "version": "1.1.0", "notes": "Schneller und schöner.", "pub_date": "2026-01-02T03:04:05Z",
            "platforms": {"linux-x86_64": {"url": url, "signature": self.signer.sign(PACKAGE)}}})))
        self.maker.script("/v1/update/check", Reply(200, json.dumps({
            "latest_version": "1.2.0", "download_url": "https://morvane.app.example.org/x",
            "url": "https://morvane.app/download", "message": "Jetzt herunterladen."})))
        self.maker.script("/v1/feedback", Reply(204, ""))
        self.stop = threading.Event()
        self.watcher = threading.Thread(target=self.watch, daemon=True)
        self.watcher.start()

    def watch(self):
        state = "down"
        while not self.stop.wait(0.05):
            if state == "down" and os.path.exists(self.started_flag):
                self.ollama.script("/api/tags", Reply(200, '{"models":[]}'))
                state = "up"
            if state == "up" and self.ollama.received("/api/pull"):
                self.ollama.script("/api/tags", Reply(200, '{"models":[{"name":"gemma4:e4b","size":1}]}'))
                state = "ready"

    def env(self, installable):
        env = {"PATH": self.path, "MORVANE_TEST_OLLAMA_URL": self.ollama.base_url,
               "MORVANE_TEST_CONNECT_TO": self.maker.connect_to(), "MORVANE_TEST_CA_FILE": self.ca.ca_file}
        if installable:
            env.update(MORVANE_TEST_UPDATE_PUBKEY=self.signer.public_key, MORVANE_TEST_INSTALLER_KIND="appimage",
                       MORVANE_TEST_INSTALL_LOG=self.install_log)
        return env

    def close(self):
        self.stop.set()
        self.ollama.close()
        self.maker.close()


def peer_problems(scenario, script, peers):
    """What the peers saw that the page cannot check itself."""
    problems = []
    if script == "tabs_screens.js":
        prompts = [json.loads(r["body"]).get("prompt", "") for r in peers.ollama.received("/api/generate")]
        if len(prompts) < 2 or '"letzteGespraeche"' not in prompts[1] or "Wofür gebe ich am meisten aus?" not in prompts[1]:
            problems.append("the second question's context lacks the recent exchange")
        log = read(peers.install_log) if os.path.exists(peers.install_log) else ""
        if "install %s 1.1.0" % hashlib.sha256(PACKAGE).hexdigest() not in log:
            problems.append("the recording installer was not given the package: " + log[:200])
        sent = [json.loads(r["body"]) for r in peers.maker.received("/v1/feedback")]
        if not sent or sent[0].get("subject") != "Lob" or len(sent[0].get("screenshot", "")) < 1000:
            problems.append("the feedback with its screenshot did not arrive")
        if not peers.maker.received("/v1/update/manifest") or "lang=de" not in peers.maker.received("/v1/update/manifest")[0]["target"]:
            problems.append("the update check did not ask in the interface language")
    return problems


def main():
    probe, console, axe, out_root, scenario = sys.argv[1:6]
    runs = SCENARIOS[scenario]
    fakes = START_SCRIPTS.get(scenario, [])
    standins = missing_commands(console, standin_names(fakes)) if fakes else []
    if standins:
        print("stand-ins for commands this build lacks: " + " ".join(standins))
    # The assistant and update commands reach loopback peers once they exist natively.
    use_peers = scenario in ("tabs", "restart") and "ai_status" not in standins
    xvfb, display = start_xvfb()
    failed = 0
    try:
        with tempfile.TemporaryDirectory(prefix="morvane-ui-") as tmp:
            for index, (script, theme) in enumerate(runs):
                # Runs with a theme preset are independent: each gets a fresh data folder.
                data_home = os.path.join(tmp, f"data-{index}" if theme else "data")
                if scenario in PLAIN_DATABASE:
                    app_dir = os.path.join(data_home, "com.morvane.app")
                    os.makedirs(app_dir, exist_ok=True)
                    open(os.path.join(app_dir, "finanz.sqlite"), "wb").close()
                out = os.path.join(out_root, scenario, theme or "default")
                os.makedirs(out, exist_ok=True)
                config = {"out": out, "theme": theme or "ivory", "run": index}
                preamble = f"window.__E2E_STANDINS__ = {json.dumps(standins)};\n" + PREAMBLE.get(scenario, "")
                start = "\n".join([read(os.path.join(GTK_SCRIPTS, "splash_watch.js")), preamble] +
                                  [read(os.path.join(PAGE, name)) for name in fakes])
                if theme:
                    start += ("\ntry { if (!localStorage.getItem('finanz.theme')) "
                              f"localStorage.setItem('finanz.theme', {json.dumps(theme)}); }} catch (e) {{}}\n")
                body = "\n".join([read(axe), f"const E2E = {json.dumps(config)};",
                                  read(os.path.join(PAGE, "helpers.js"))] +
                                 [read(os.path.join(PAGE, name)) for name in BODY_SCRIPTS.get(scenario, [])] + [
                                  "try {", read(os.path.join(PAGE, script)),
                                  "} catch (e) { failures.push('stopped: ' + e.message);",
                                  "  try { await snap('stopped-here'); } catch (ignored) {}",
                                  "  return report(); }"])
                start_path = os.path.join(tmp, f"start-{index}.js")
                script_path = os.path.join(tmp, f"script-{index}.js")
                with open(start_path, "w", encoding="utf-8") as f:
                    f.write(start)
                with open(script_path, "w", encoding="utf-8") as f:
                    f.write(body)
                peers = Peers(os.path.join(tmp, f"peers-{index}")) if use_peers else None
                try:
                    extra = peers.env(installable=script == "tabs_screens.js") if peers else {}
                    result, output = run_probe(probe, display, data_home, script_path, start_path, extra)
                    late = peer_problems(scenario, script, peers) if peers and result is not None else []
                finally:
                    if peers:
                        peers.close()
                name = f"{scenario} {script} {theme or ''}".strip()
                if result is None:
                    print(f"FAIL {name}: no result from the page\n{output[-4000:]}")
                    failed += 1
                    continue
                problems = list(result.get("failures", [])) + late
                if not result.get("axe"):
                    problems.append("axe did not run")
                for screen, found in result.get("violations", {}).items():
                    problems.append(f"axe on {screen}: {json.dumps(found)}")
                status = "ok" if not problems else "FAIL"
                print(f"{status} {name}: {len(result.get('screens', []))} screens in {out}")
                for p in problems:
                    print("   ", p)
                failed += bool(problems)
    finally:
        xvfb.terminate()
        xvfb.wait()
    print(f"{len(runs) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
