#!/usr/bin/env python3
"""The front end end to end: the probe build of the desktop program under Xvfb, against the real
native side in a temporary data folder, driven by scripts that act in the page as a user would.

    ui_e2e.py PROBE AXE_JS OUT_DIR SCENARIO

Each run's pictures land in OUT_DIR/<scenario>/<theme>/; every picture comes with an axe pass and
a keyboard check. Exit status 0 when every run reported no failure and no serious violation."""
import json
import os
import subprocess
import sys
import tempfile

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
}
# Scenarios whose data folder holds a plain (unencrypted) database before the program starts.
PLAIN_DATABASE = {"migration"}
# Start scripts beyond the splash watcher, per scenario.
START_SCRIPTS = {"finance": ["fake_finance.js"]}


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


def run_probe(probe, display, data_home, script_path, start_path):
    env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
    run_dir = os.path.join(data_home, "..", "run")
    os.makedirs(run_dir, mode=0o700, exist_ok=True)
    env.update(DISPLAY=display, XDG_DATA_HOME=data_home, XDG_RUNTIME_DIR=run_dir,
               DBUS_SESSION_BUS_ADDRESS="disabled:", NO_AT_BRIDGE="1", GTK_A11Y="none")
    cmd = [probe, "--window-control", "--start-script", start_path, "--script", script_path]
    done = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=300)
    output = done.stdout + done.stderr
    for line in done.stdout.splitlines():
        if line.startswith("morvane-probe "):
            return json.loads(line[len("morvane-probe "):]), output
    return None, output


def main():
    probe, axe, out_root, scenario = sys.argv[1:5]
    runs = SCENARIOS[scenario]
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
                start = "\n".join([read(os.path.join(GTK_SCRIPTS, "splash_watch.js"))] +
                                  [read(os.path.join(PAGE, name)) for name in START_SCRIPTS.get(scenario, [])])
                if theme:
                    start += ("\ntry { if (!localStorage.getItem('finanz.theme')) "
                              f"localStorage.setItem('finanz.theme', {json.dumps(theme)}); }} catch (e) {{}}\n")
                body = "\n".join([read(axe), f"const E2E = {json.dumps(config)};",
                                  read(os.path.join(PAGE, "helpers.js")),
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
                result, output = run_probe(probe, display, data_home, script_path, start_path)
                name = f"{scenario} {script} {theme or ''}".strip()
                if result is None:
                    print(f"FAIL {name}: no result from the page\n{output[-4000:]}")
                    failed += 1
                    continue
                problems = list(result.get("failures", []))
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
