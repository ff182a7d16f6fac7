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
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_session import PlayerOnBus, accessible_tree, main  # noqa: E402

# What a sighted user reads on the demo's course list (demo/VB_Text.txt, "CourseSelection").
EXPECTED = [
    ("dialog", "Choose a course"),
    ("combo box", "Pick the course you want to study, then press OK."),  # named by its label
    ("push button", "OK"),
    ("push button", "cancel"),
    ("push button", "exit"),
]


def inner(args):
    seen = []
    with PlayerOnBus(args.program, args.launcher) as session:
        deadline = time.monotonic() + 90
        while time.monotonic() < deadline:
            if session.ended():
                print(f"FAIL: the player ended early (exit code {session.player.returncode})")
                return 1
            app = session.application()
            if app is not None:
                seen = accessible_tree(app)
                if all(item in seen for item in EXPECTED):
                    print("PASS: the course list over AT-SPI:", ", ".join(f"{r} '{n}'" for r, n in EXPECTED))
                    return 0
            time.sleep(0.5)
    print("FAIL: not seen over AT-SPI:", [item for item in EXPECTED if item not in seen])
    print("seen:", seen if seen else "no LUMO application on the accessibility bus")
    return 1


if __name__ == "__main__":
    main(__file__, inner, timeout=150)
