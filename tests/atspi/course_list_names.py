#!/usr/bin/env python3
"""The course list as a screen reader sees it, end to end over AT-SPI.

Starts the real player on the demo program folder (two courses, so the course list comes first)
under Xvfb, in a D-Bus session of its own with the accessibility bus running, and reads the
player's windows through pyatspi: the course list window must show as a dialog named by its
title, with its buttons as push buttons named by their captions (or tool tips) and its list as a
combo box named by the label above it.

Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing). With LUMO_REQUIRE_ATSPI=1 a
missing tool fails the test instead of skipping it.

  course_list_names.py --player BIN --demo DIR --reg LUMO_REG
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
BUS_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")
SYSTEM_PYTHON = "/usr/bin/python3"

# What a sighted user reads on the demo's course list (demo/VB_Text.txt, "CourseSelection").
EXPECTED = [
    ("dialog", "Choose a course"),
    ("combo box", "Pick the course you want to study, then press OK."),  # named by its label
    ("push button", "OK"),
    ("push button", "cancel"),
    ("push button", "exit"),
]


def give_up(reason):
    if os.environ.get("LUMO_REQUIRE_ATSPI") == "1":
        print(f"FAIL: {reason} (LUMO_REQUIRE_ATSPI=1)")
        sys.exit(1)
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def python_with_pyatspi():
    for python in (sys.executable, SYSTEM_PYTHON):
        if python and os.path.exists(python):
            ok = subprocess.run([python, "-c", "import pyatspi"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode == 0
            if ok:
                return python
    return None


def outer(args):
    launcher = next((p for p in BUS_LAUNCHERS if os.access(p, os.X_OK)), None)
    if not launcher:
        give_up("at-spi-bus-launcher not found (Debian package at-spi2-core)")
    for tool in ("xvfb-run", "dbus-run-session"):
        if not shutil.which(tool):
            give_up(f"{tool} not found (Debian packages xvfb, dbus)")
    python = python_with_pyatspi()
    if not python:
        give_up("pyatspi not importable (Debian package python3-pyatspi)")
    if not os.path.isdir(os.path.join(args.demo, "Coffee_Brewing_PCK")):
        give_up(f"no demo program folder in {args.demo}: cmake --build build --target lumo_demo")

    with tempfile.TemporaryDirectory(prefix="lumo-atspi-") as tmp:
        # A program folder of the demo's files with the player just built.
        program = os.path.join(tmp, "program")
        os.mkdir(program)
        for name in os.listdir(args.demo):
            if name not in ("LUMO_pack", "LUMOREMOVE", "LUMOUNIST"):
                os.symlink(os.path.join(args.demo, name), os.path.join(program, name))
        shutil.copy2(args.player, os.path.join(program, "LUMO_pack"))
        env = dict(os.environ)
        env["LUMO_REGISTRY"] = os.path.join(tmp, "registry.db")
        env["HOME"] = tmp
        env["XDG_CONFIG_HOME"] = os.path.join(tmp, "config")
        env["XDG_RUNTIME_DIR"] = tmp
        reg = [args.reg, "add"]
        subprocess.run(reg + ["SOFTWARE\\LUMO\\LUMO_Package", "/v", "path", "/t", "REG_SZ", "/d", program + "/"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        for course in ("Coffee_Brewing_PCK", "Tea_Brewing_PCK"):
            subprocess.run(reg + ["SOFTWARE\\LUMO\\LUMO_Package\\" + course], env=env, check=True,
                           stdout=subprocess.DEVNULL)
        # A display number of its own: two "xvfb-run -a" started at once (other tests run beside
        # this one) can both pick the first free number, and one of them then has no server.
        command = ["xvfb-run", "-a", "-n", str(2000 + os.getpid() % 4000), "-s", "-screen 0 1280x1024x24",
                   "dbus-run-session", "--",
                   python, os.path.abspath(__file__), "--inner", "--program", program, "--launcher", launcher]
        try:
            result = subprocess.run(command, env=env, timeout=150)
        except subprocess.TimeoutExpired:
            print("FAIL: the check did not finish within 150 s")
            return 1
        return result.returncode


def accessible_tree(node, depth=0, out=None):
    """(role, name) of every object below node, a few levels deep."""
    out = [] if out is None else out
    if depth > 8:
        return out
    try:
        count = node.childCount
    except Exception:
        return out
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            out.append((child.getRoleName(), child.name or ""))
            accessible_tree(child, depth + 1, out)
        except Exception:
            continue
    return out


def a11y_bus_owned():
    """Whether the accessibility bus launcher has taken its name on the session bus."""
    try:
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                               capture_output=True, text=True, timeout=5)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return "boolean true" in reply.stdout


def inner(args):
    import pyatspi  # noqa: E402 (only inside the private session)

    bus = subprocess.Popen([args.launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    env = dict(os.environ)
    env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb", "QT_ACCESSIBILITY": "1"})
    player = None
    seen = []
    try:
        # The player looks for the accessibility bus once, as it starts: wait until the
        # launcher owns its name on the session bus (it may take seconds on a busy machine).
        wait_for_bus = time.monotonic() + 30
        while time.monotonic() < wait_for_bus and not a11y_bus_owned():
            time.sleep(0.2)
        player = subprocess.Popen([os.path.join(args.program, "LUMO_pack")], env=env, cwd=args.program)
        deadline = time.monotonic() + 90
        while time.monotonic() < deadline:
            if player.poll() is not None:
                print(f"FAIL: the player ended early (exit code {player.returncode})")
                return 1
            try:
                desktop = pyatspi.Registry.getDesktop(0)
                apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
            except Exception:
                apps = []
            for app in apps:
                if app is None or "lumo" not in (app.name or "").lower():
                    continue
                seen = accessible_tree(app)
                if all(item in seen for item in EXPECTED):
                    print("PASS: the course list over AT-SPI:", ", ".join(f"{r} '{n}'" for r, n in EXPECTED))
                    return 0
            time.sleep(0.5)
        print("FAIL: not seen over AT-SPI:", [item for item in EXPECTED if item not in seen])
        print("seen:", seen if seen else "no LUMO application on the accessibility bus")
        return 1
    finally:
        for process in (player, bus):
            if process is not None and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player")
    parser.add_argument("--demo")
    parser.add_argument("--reg")
    parser.add_argument("--inner", action="store_true")
    parser.add_argument("--program")
    parser.add_argument("--launcher")
    args = parser.parse_args()
    sys.exit(inner(args) if args.inner else outer(args))


if __name__ == "__main__":
    main()
