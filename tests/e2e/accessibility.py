#!/usr/bin/env python3
"""Walks Codalune's accessibility tree as a screen reader sees it (AT-SPI on the X session).

  accessibility.py [ROLE-OF-ACTIVE-WINDOW [NAME-OF-AN-EDITABLE-TEXT]]

Prints every control that takes the keyboard focus but has no name, with its role and the
path to it, and exits 1 when there is one (or when Codalune is not on the bus, or its active
window has another role than the one given: "frame" for MainWindow, "dialog" for a dialog, or
holds no focusable editable text of the name given)."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find_program():
    for _ in range(50):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and (app.get_name() or "").lower() == "codalune":
                return app
        time.sleep(0.2)
    return None


def walk(node, path, found, texts):
    role = node.get_role_name()
    name = node.get_name() or ""
    states = node.get_state_set()
    here = path + [f"{role} '{name}'"]
    if role == "text" and states.contains(Atspi.StateType.EDITABLE) and states.contains(
            Atspi.StateType.FOCUSABLE):
        texts.append(name)
    if states.contains(Atspi.StateType.FOCUSABLE) and states.contains(Atspi.StateType.SHOWING):
        # A list's or a menu's items are named by their own texts; every other control by its
        # accessible name.
        if not name.strip():
            found.append(" > ".join(here))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, here, found, texts)


def main():
    program = find_program()
    if program is None:
        print("Codalune is not on the accessibility bus")
        return 1
    failures = 0
    wanted = sys.argv[1] if len(sys.argv) > 1 else None
    text_name = sys.argv[2] if len(sys.argv) > 2 else None
    windows = [program.get_child_at_index(i) for i in range(program.get_child_count())]
    shown = [w for w in windows if w is not None and w.get_state_set().contains(Atspi.StateType.SHOWING)]
    for window in shown:
        print(f"window: {window.get_role_name()} '{window.get_name()}'")
        if not (window.get_name() or "").strip():
            print("  the window has no name")
            failures += 1
        if window.get_role_name() == "filler":
            print("  the window is shown as a filler")
            failures += 1
        active = window.get_state_set().contains(Atspi.StateType.ACTIVE)
        if wanted and active and window.get_role_name() != wanted:
            print(f"  the active window is a {window.get_role_name()}, not a {wanted}")
            failures += 1
        unnamed = []
        texts = []
        walk(window, [], unnamed, texts)
        for path in unnamed:
            print(f"  focusable without a name: {path}")
        failures += len(unnamed)
        if text_name and active and text_name not in texts:
            print(f"  no editable text named '{text_name}' (editable texts: {texts})")
            failures += 1
    if not shown:
        print("no window of Codalune is shown")
        return 1
    return 1 if failures else 0


sys.exit(main())
