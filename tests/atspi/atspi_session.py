"""The private desktop a screen-reader check runs the real player in, and what it reads with.

`run_outer` lays out a program folder of the demo's files with the player just built, registers
the two demo courses in a settings store of its own, and runs the calling script again inside
Xvfb and a D-Bus session of its own (`--inner`). There `start_player` starts the accessibility
bus and the player on it. The helpers below find objects by role and name, as a screen reader
does, and press them through their actions.

Exit codes of the checks: 0 passed, 1 failed, 77 skipped (a tool is missing). With
LUMO_REQUIRE_ATSPI=1 a missing tool fails the check instead of skipping it.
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
COURSES = ("Coffee_Brewing_PCK", "Tea_Brewing_PCK")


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


def run_outer(script, args, timeout):
    """Runs `script --inner --program DIR --launcher BUS` in the private desktop; its exit code."""
    launcher = next((p for p in BUS_LAUNCHERS if os.access(p, os.X_OK)), None)
    if not launcher:
        give_up("at-spi-bus-launcher not found (Debian package at-spi2-core)")
    for tool in ("xvfb-run", "dbus-run-session"):
        if not shutil.which(tool):
            give_up(f"{tool} not found (Debian packages xvfb, dbus)")
    python = python_with_pyatspi()
    if not python:
        give_up("pyatspi not importable (Debian package python3-pyatspi)")
    if not os.path.isdir(os.path.join(args.demo, COURSES[0])):
        give_up(f"no demo program folder in {args.demo}: cmake --build build --target lumo_demo")

    with tempfile.TemporaryDirectory(prefix="lumo-atspi-") as tmp:
        # A program folder of the demo's files with the player just built.
        program = os.path.join(tmp, "program")
        os.mkdir(program)
        for name in os.listdir(args.demo):
            if name not in ("LUMO_pack", "LUMOREMOVE", "LUMOUNIST"):
                os.symlink(os.path.abspath(os.path.join(args.demo, name)), os.path.join(program, name))
        shutil.copy2(args.player, os.path.join(program, "LUMO_pack"))
        env = dict(os.environ)
        env["LUMO_REGISTRY"] = os.path.join(tmp, "registry.db")
        env["HOME"] = tmp
        env["XDG_CONFIG_HOME"] = os.path.join(tmp, "config")
        env["XDG_RUNTIME_DIR"] = tmp
        reg = [args.reg, "add"]
        subprocess.run(reg + ["SOFTWARE\\LUMO\\LUMO_Package", "/v", "path", "/t", "REG_SZ", "/d", program + "/"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        for course in COURSES:
            subprocess.run(reg + ["SOFTWARE\\LUMO\\LUMO_Package\\" + course], env=env, check=True,
                           stdout=subprocess.DEVNULL)
        # A display number of its own: two "xvfb-run -a" started at once (other tests run beside
        # this one) can both pick the first free number, and one of them then has no server.
        command = ["xvfb-run", "-a", "-n", str(2000 + os.getpid() % 4000), "-s", "-screen 0 1280x1024x24",
                   "dbus-run-session", "--",
                   python, os.path.abspath(script), "--inner", "--program", program, "--launcher", launcher]
        try:
            result = subprocess.run(command, env=env, timeout=timeout)
        except subprocess.TimeoutExpired:
            print(f"FAIL: the check did not finish within {timeout} s")
            return 1
        return result.returncode


def a11y_bus_owned():
    """Whether the accessibility bus launcher has taken its name on the session bus."""
    try:
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                               capture_output=True, text=True, timeout=5)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return "boolean true" in reply.stdout


class PlayerOnBus:
    """The accessibility bus and the player on it, for the length of a `with` block."""

    def __init__(self, program, launcher):
        self.program = program
        self.launcher = launcher
        self.bus = None
        self.player = None

    def __enter__(self):
        self.bus = subprocess.Popen([self.launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        env = dict(os.environ)
        env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb", "QT_ACCESSIBILITY": "1"})
        # The player looks for the accessibility bus once, as it starts: wait until the
        # launcher owns its name on the session bus (it may take seconds on a busy machine).
        wait_for_bus = time.monotonic() + 30
        while time.monotonic() < wait_for_bus and not a11y_bus_owned():
            time.sleep(0.2)
        self.player = subprocess.Popen([os.path.join(self.program, "LUMO_pack")], env=env, cwd=self.program)
        return self

    def __exit__(self, *exc):
        for process in (self.player, self.bus):
            if process is not None and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        return False

    def ended(self):
        return self.player.poll() is not None

    def application(self):
        """The player's application object on the bus, or None."""
        import pyatspi
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        except Exception:
            return None
        for app in apps:
            if app is not None and "lumo" in (app.name or "").lower():
                return app
        return None


def children(node):
    try:
        count = node.childCount
    except Exception:
        return []
    out = []
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            out.append(child)
    return out


def descendants(node, depth=0, limit=12):
    """Every object below node, depth first, a few levels deep."""
    if depth > limit:
        return
    for child in children(node):
        yield child
        yield from descendants(child, depth + 1, limit)


def role_and_name(node):
    try:
        return node.getRoleName(), node.name or ""
    except Exception:
        return "", ""


def accessible_tree(node):
    """(role, name) of every object below node."""
    return [role_and_name(child) for child in descendants(node)]


def showing(node):
    import pyatspi
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def main(script, inner, timeout):
    """The command line of a check: `--player BIN --demo DIR --reg LUMO_REG` starts it in the
    private desktop, which runs it again with `--inner` and calls inner(args) there."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--player")
    parser.add_argument("--demo")
    parser.add_argument("--reg")
    parser.add_argument("--inner", action="store_true")
    parser.add_argument("--program")
    parser.add_argument("--launcher")
    args = parser.parse_args()
    sys.exit(inner(args) if args.inner else run_outer(script, args, timeout))
