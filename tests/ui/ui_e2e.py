#!/usr/bin/env python3
"""The front end end to end: the probe build of the desktop program under Xvfb, against the real
native side in a temporary data folder, driven by scripts that act in the page as a user would.

    ui_e2e.py PROBE NOTIFICATION_RECORDER AXE_JS OUT_DIR SCENARIO [THEME]

Everything outside the page is real and private to the run: the native file dialogs, answered
by the probe with the picks the page script announces; autostart in a temporary HOME and
XDG_CONFIG_HOME; notifications sent over a private session bus (a dbus-daemon started here) to
NOTIFICATION_RECORDER, which writes them to a file the page reads; and `xdg-open`, a stand-in on
PATH that writes down the address it is given, so that no browser opens. A themed scenario runs
in THEME alone when it is given (CTest gives each theme a test of its own), in every theme
otherwise; E2E_THEMES="ivory slate" limits the themed runs to those themes, and a THEME outside
them skips the run (exit status 77). E2E_CONSOLE=1 prints the page's console messages.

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

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "integration"))
from fake_peers import Reply, ScriptedServer, Signer, TestCa  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "page")
GTK_SCRIPTS = os.path.join(HERE, "..", "framework", "gtk", "scripts")
THEMES = ["ivory", "slate", "midnight", "carbon"]
CHOSEN_THEMES = [t for t in (os.environ.get("E2E_THEMES") or " ".join(THEMES)).split() if t in THEMES]

# A scenario's sessions in `themes`; a session is (theme preset or None, scripts) whose runs share
# one data folder, home and bus, so that a later run is the program started again.
def scenario_sessions(scenario, themes):
    sessions = {
        "security": [(theme, ["security_screens.js"]) for theme in themes],
        "keyboard": [(None, ["keyboard.js"])],
        "persistence": [(theme, ["persist_first_run.js", "persist_second_run.js"]) for theme in themes],
        "finance": [(theme, ["finance_screens.js"]) for theme in themes],
        "large": [(None, ["large_table.js"])],
        "migration": [(None, ["migration.js"])],
        "profiles": [(None, ["profiles_and_password.js"])],
        "tabs": [(theme, ["tabs_screens.js"]) for theme in themes],
        "restart": [(None, ["tabs_restart_first.js", "tabs_restart.js"])],
        "rules": [(theme, ["import_rules.js", "import_readings.js"]) for theme in themes],
        # The same screens at the window's default and at its smallest size, as two runs of their own.
        "layout": [(theme, ["layout_controls.js"]) for theme in themes],
        "layout_minimum": [(theme, ["layout_controls.js"]) for theme in themes],
        "texts": [(theme, ["counts_and_long_texts.js"]) for theme in themes],
        "controls": [(theme, ["themed_controls.js"]) for theme in themes],
        "notices": [(theme, ["notices.js"]) for theme in themes],
        "recurring": [(theme, ["recurring_by_hand.js", "recurring_by_hand_restart.js"]) for theme in themes],
        "reset": [(theme, ["reset_from_recovery.js"]) for theme in themes],
        "colours": [(theme, ["category_colours.js", "category_colours_restart.js"]) for theme in themes],
    }
    return sessions[scenario]


# Scenarios whose data folder holds a plain (unencrypted) database before the program starts.
PLAIN_DATABASE = {"migration"}
# Scripts loaded before the run's own script, per scenario.
BODY_SCRIPTS = {"tabs": ["pdf_fixtures.js", "tabs_seed.js"], "restart": ["tabs_seed.js"],
                "rules": ["pdf_fixtures.js", "tabs_seed.js"], "layout": ["pdf_fixtures.js", "tabs_seed.js"],
                "layout_minimum": ["pdf_fixtures.js", "tabs_seed.js"], "notices": ["tabs_seed.js"],
                "recurring": ["tabs_seed.js"], "texts": ["tabs_seed.js"], "reset": ["tabs_seed.js"]}
# Runs during which the desktop has no notification service: the bus is there, nobody owns the name.
WITHOUT_NOTIFICATIONS = {"tabs_restart_first.js"}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def start_xvfb():
    read_fd, write_fd = os.pipe()
    # -noreset: by default the server resets once its last client has gone, and a program that
    # connects during the reset finds no display; the runs of a scenario start one after another.
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"],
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


class SessionBus:
    """A private D-Bus session bus for one run, activating no service, and optionally the
    desktop's notification service on it, recording to `notifications`."""

    def __init__(self, folder, recorder, notifications):
        os.makedirs(folder, mode=0o700, exist_ok=True)
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    f"<busconfig><type>session</type><listen>unix:dir={folder}</listen><auth>EXTERNAL</auth>"
                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        self.daemon = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--print-address", "--nofork",
                                        "--nopidfile"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.recorder = None
        if recorder:
            self.recorder = subprocess.Popen([recorder, self.address, notifications], stdin=subprocess.PIPE,
                                             stdout=subprocess.PIPE, text=True)
            if self.recorder.stdout.readline().strip() != "ready":
                raise RuntimeError("the notification service did not start")

    def close(self):
        if self.recorder:
            self.recorder.stdin.close()
            self.recorder.wait(timeout=20)
        self.daemon.terminate()
        self.daemon.wait(timeout=20)


def make_session_folder(folder, scenario):
    """The data folder, home, configuration folder and the stand-in `xdg-open` of one session."""
    paths = {name: os.path.join(folder, name) for name in ("data", "home", "config", "run", "bin")}
    for path in paths.values():
        os.makedirs(path, mode=0o700, exist_ok=True)
    paths["opened"] = os.path.join(folder, "opened.txt")
    xdg_open = os.path.join(paths["bin"], "xdg-open")
    with open(xdg_open, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\n" % paths["opened"])
    os.chmod(xdg_open, 0o755)
    if scenario in PLAIN_DATABASE:
        app_dir = os.path.join(paths["data"], "com.morvane.app")
        os.makedirs(app_dir, exist_ok=True)
        open(os.path.join(app_dir, "finanz.sqlite"), "wb").close()
    return paths


def run_probe(probe, display, paths, bus_address, script_path, start_path, extra_env):
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XDG_CONFIG_HOME")}
    env.update(extra_env)
    env["PATH"] = paths["bin"] + os.pathsep + env.get("PATH", os.environ.get("PATH", ""))
    env.update(DISPLAY=display, HOME=paths["home"], XDG_CONFIG_HOME=paths["config"], XDG_DATA_HOME=paths["data"],
               XDG_RUNTIME_DIR=paths["run"], DBUS_SESSION_BUS_ADDRESS=bus_address, NO_AT_BRIDGE="1",
               GTK_A11Y="none", GTK_USE_PORTAL="0", GSETTINGS_BACKEND="memory")
    # Xvfb has no GPU: WebKit would paint through Mesa's software GL on its GPU painting threads,
    # which crash now and then when every CPU is busy, and the page's process with them (the
    # running script's result is then lost). Painting on the CPU keeps Mesa out of the painting.
    env.setdefault("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1")
    # The layers painted on the CPU would still be put together through Mesa's software GL: without
    # compositing, the page is painted straight into the window, the same pictures for a quarter
    # less CPU, which the runs beside each other share.
    env.setdefault("WEBKIT_DISABLE_COMPOSITING_MODE", "1")
    cmd = [probe, "--window-control"] + (["--page-console"] if os.environ.get("E2E_CONSOLE") else []) + [
        "--start-script", start_path, "--script", script_path]
    done = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=800)
    output = done.stdout + done.stderr
    if os.environ.get("E2E_CONSOLE"):
        print(output)
    # Lines end at "\n" only: a report's strings may hold other line separators.
    for line in done.stdout.split("\n"):
        if line.startswith("morvane-probe "):
            try:
                return json.loads(line[len("morvane-probe "):]), output
            except ValueError as e:
                return None, f"{output}\nthe report is not JSON: {e}"
    ended = f"the probe ended with {done.returncode}" if done.returncode >= 0 else \
        f"the probe died of signal {-done.returncode}"
    return None, f"{output}\n{ended}"


ANSWER = ("Du hast **viel** für Miete ausgegeben.\n- Tipp eins\n- Tipp zwei\n"
          "<img src=x onerror=\"window.__E2E_XSS__=1\"><script>window.__E2E_XSS__=2</script>")
PACKAGE = bytes(range(256)) * 3000


class Peers:
    """The language-model server and the maker's service on loopback, for the runs that reach
    them through the test build's seams. The model server answers only once the stand-in `ollama`
    program has been started, and holds the model only after a download."""

    def __init__(self, folder, bin_dir):
        self.folder = folder
        self.ollama = ScriptedServer()
        os.makedirs(os.path.join(folder, "ca"))
        self.ca = TestCa(os.path.join(folder, "ca"))
        self.maker = ScriptedServer(self.ca)
        self.signer = Signer()
        self.started_flag = os.path.join(folder, "ollama-started")
        self.install_log = os.path.join(folder, "install.log")
        with open(os.path.join(bin_dir, "ollama"), "w") as f:
            f.write("#!/bin/sh\ntouch '%s'\n" % self.started_flag)
        os.chmod(os.path.join(bin_dir, "ollama"), 0o755)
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
        env = {"MORVANE_TEST_OLLAMA_URL": self.ollama.base_url,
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
        income = re.search(r'"aktuellerMonat":\s*\{[^}]*"einnahmen":\s*([0-9.]+)', prompts[1] if len(prompts) > 1 else "")
        if not income or float(income.group(1)) <= 0:
            problems.append("the context lacks the month's income")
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
    probe, recorder, axe, out_root, scenario = sys.argv[1:6]
    themes = CHOSEN_THEMES
    if len(sys.argv) > 6:
        themes = [sys.argv[6]] if sys.argv[6] in CHOSEN_THEMES else []
        if not themes:
            print(f"skipped: the theme {sys.argv[6]} is not among E2E_THEMES")
            return 77
    sessions = scenario_sessions(scenario, themes)
    use_peers = scenario in ("tabs", "restart")
    xvfb, display = start_xvfb()
    failed = runs = 0
    try:
        with tempfile.TemporaryDirectory(prefix="morvane-ui-") as tmp:
            for number, (theme, scripts) in enumerate(sessions):
                paths = make_session_folder(os.path.join(tmp, f"session-{number}"), scenario)
                out = os.path.join(out_root, scenario, theme or "default")
                os.makedirs(out, exist_ok=True)
                for index, script in enumerate(scripts):
                    runs += 1
                    failed += not run_one(probe, recorder, axe, display, scenario, script, theme, index, paths, out,
                                          use_peers, os.path.join(tmp, f"session-{number}", f"run-{index}"))
    finally:
        xvfb.terminate()
        xvfb.wait()
    print(f"{runs - failed} passed, {failed} failed")
    return 1 if failed else 0


def run_one(probe, recorder, axe, display, scenario, script, theme, index, paths, out, use_peers, folder):
    """One start of the program with one page script; true when it passed."""
    os.makedirs(folder)
    notifications = os.path.join(folder, "notifications.jsonl")
    # What the run saves through the save dialog: a fresh folder, so that no earlier file is there.
    files = os.path.join(folder, "files")
    os.makedirs(files)
    config = {"out": out, "files": files, "theme": theme or "ivory", "run": index, "notifications": notifications,
              "scenario": scenario,
              "opened": paths["opened"], "configHome": paths["config"],
              "appData": os.path.join(paths["data"], "com.morvane.app"),
              "switchTo": THEMES[(THEMES.index(theme or "ivory") + 1) % len(THEMES)]}
    start = read(os.path.join(GTK_SCRIPTS, "splash_watch.js"))
    if theme:
        start += ("\ntry { if (!localStorage.getItem('finanz.theme')) "
                  f"localStorage.setItem('finanz.theme', {json.dumps(theme)}); }} catch (e) {{}}\n")
    body = "\n".join([read(axe), f"const E2E = {json.dumps(config)};", read(os.path.join(PAGE, "helpers.js"))] +
                     [read(os.path.join(PAGE, name)) for name in BODY_SCRIPTS.get(scenario, [])] + [
                      "try {", read(os.path.join(PAGE, script)),
                      "} catch (e) { failures.push('stopped: ' + e.message);",
                      "  try { await snap('stopped-here'); } catch (ignored) {}",
                      "  return report(); }"])
    start_path = os.path.join(folder, "start.js")
    script_path = os.path.join(folder, "script.js")
    with open(start_path, "w", encoding="utf-8") as f:
        f.write(start)
    with open(script_path, "w", encoding="utf-8") as f:
        f.write(body)
    bus = SessionBus(os.path.join(folder, "bus"), None if script in WITHOUT_NOTIFICATIONS else recorder,
                     notifications)
    peers = Peers(os.path.join(folder, "peers"), paths["bin"]) if use_peers else None
    try:
        extra = peers.env(installable=script == "tabs_screens.js") if peers else {}
        result, output = run_probe(probe, display, paths, bus.address, script_path, start_path, extra)
        late = peer_problems(scenario, script, peers) if peers and result is not None else []
    finally:
        if peers:
            peers.close()
        bus.close()
    name = f"{scenario} {script} {theme or ''}".strip()
    if result is None:
        reasons = [line for line in output.split("\n") if line.startswith("morvane-probe-error ")]
        reason = reasons[-1][len("morvane-probe-error "):] if reasons else "the probe gave no reason"
        print(f"FAIL {name}: no result from the page ({reason})\n{output[-4000:]}")
        return False
    problems = list(result.get("failures", [])) + late
    if not result.get("axe"):
        problems.append("axe did not run")
    for screen, found in result.get("violations", {}).items():
        problems.append(f"axe on {screen}: {json.dumps(found)}")
    print(f"{'ok' if not problems else 'FAIL'} {name}: {len(result.get('screens', []))} screens in {out}")
    if "frames" in result:
        print("    frames while scrolling (two animation frames each, for information):", json.dumps(result["frames"]))
    for p in problems:
        print("   ", p)
    return not problems


if __name__ == "__main__":
    sys.exit(main())
