#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads and drives a running program over the AT-SPI accessibility bus, as a screen reader does.

  atspi_driver.py tree PID
      Prints the program's accessibility tree, one JSON object a line, parents before children:
      {"path": "0/2/1", "role": "push button", "name": "...", "states": ["showing", ...],
       "actions": ["Press", ...]}. The path is the index of each object among its parent's
      children, from the application down.
  atspi_driver.py press PID NAME [ROLE]
      Performs the first action of the first showing object with that name (and role).
  atspi_driver.py set PID NAME TEXT [ROLE]
      Sets the text of the first showing editable object with that name (and role) to TEXT.
  atspi_driver.py select PID NAME INDEX [ROLE]
      Selects child INDEX of the first showing object with that name (and role) that offers
      selection.
  atspi_driver.py work-all PID SPARE
      Works every object of the program as assistive technology may, whatever it shows: does
      every press, click, activation and toggle, sets every editable text to "changed by
      assistive technology" and selects the first child of everything that offers selection;
      spares the objects named SPARE. Prints one line for each: "<role> '<name>' <what>", where
      <what> is the action's name, "set-text" or "select". What the program made of it is for
      the caller to see.

The program is found on the bus by its process id; the driver waits a bounded time for it to
register. Exit status 0 on success, 1 when the object is not there, 2 on wrong use, 3 when the
program never appeared on the bus.
"""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Registering with the bus takes the program a moment after its window is shown.
APPEAR_TIMEOUT_S = 20.0


def find_application(pid):
    deadline = time.monotonic() + APPEAR_TIMEOUT_S
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except GLib.Error:
                continue  # an application that left the bus meanwhile
        time.sleep(0.1)
    return None


def states_of(accessible):
    names = []
    state_set = accessible.get_state_set()
    for state in state_set.get_states():
        names.append(Atspi.StateType(state).value_nick.replace("-", " "))
    return sorted(names)


def actions_of(accessible):
    action = accessible.get_action_iface()
    if action is None:
        return []
    return [action.get_action_name(i) for i in range(action.get_n_actions())]


def walk(accessible, path):
    yield path, accessible
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            yield from walk(child, path + [str(i)])


def find_showing(app, name, role, usable):
    for _, accessible in walk(app, []):
        if accessible.get_name() != name or (role and accessible.get_role_name() != role):
            continue
        if not accessible.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        if usable(accessible):
            return accessible
    return None


PRESS_LIKE = ("press", "click", "activate", "toggle")
CHANGED_TEXT = "changed by assistive technology"


def answer(call, default=None):
    """What a call on the program returns, or the default when the program refused it: one
    refusal (an object that went away while it was being worked) must not end the run."""
    try:
        return call()
    except GLib.Error:
        return default


def work_all(accessible, spare, depth=0):
    # Deeper than any window's tree: a guard against a tree that refers back to itself.
    if depth > 32:
        return
    name = answer(accessible.get_name) or ""
    role = answer(accessible.get_role_name) or ""
    if name != spare:
        action = answer(accessible.get_action_iface)
        if action is not None:
            for i in range(answer(action.get_n_actions, 0)):
                action_name = answer(lambda: action.get_action_name(i)) or ""
                if action_name.lower() not in PRESS_LIKE:
                    continue
                answer(lambda: action.do_action(i))
                print(f"{role} '{name}' {action_name}")
        editable = answer(accessible.get_editable_text_iface)
        if editable is not None:
            answer(lambda: editable.set_text_contents(CHANGED_TEXT))
            print(f"{role} '{name}' set-text")
        selection = answer(accessible.get_selection_iface)
        if selection is not None:
            answer(lambda: selection.select_child(0))
            print(f"{role} '{name}' select")
    # Children are read only now, after the object was worked, as they are at this moment.
    for i in range(answer(accessible.get_child_count, 0)):
        child = answer(lambda: accessible.get_child_at_index(i))
        if child is not None:
            work_all(child, spare, depth + 1)


def describe(path, accessible):
    return {
        "path": "/".join(path),
        "role": accessible.get_role_name(),
        "name": accessible.get_name() or "",
        "states": states_of(accessible),
        "actions": actions_of(accessible),
    }


COMMANDS = {"tree": 3, "press": 4, "set": 5, "select": 5, "work-all": 4}


def main(argv):
    if len(argv) < 2 or argv[1] not in COMMANDS or len(argv) < COMMANDS[argv[1]]:
        print(__doc__, file=sys.stderr)
        return 2
    command = argv[1]
    # Every answer is read from the program itself, never from a cache of earlier answers.
    Atspi.set_timeout(5000, -1)
    app = find_application(int(argv[2]))
    if app is None:
        print("the program did not appear on the accessibility bus", file=sys.stderr)
        return 3
    app.clear_cache()
    if command == "tree":
        for path, accessible in walk(app, []):
            print(json.dumps(describe(path, accessible)))
        return 0
    if command == "work-all":
        work_all(app, argv[3])
        return 0
    name = argv[3]
    if command == "press":
        role = argv[4] if len(argv) > 4 else None
        target = find_showing(app, name, role, lambda a: len(actions_of(a)) > 0)
        if target is None:
            print(f"no showing object named {name!r} with an action", file=sys.stderr)
            return 1
        return 0 if target.get_action_iface().do_action(0) else 1
    role = argv[5] if len(argv) > 5 else None
    if command == "set":
        target = find_showing(app, name, role, lambda a: a.get_editable_text_iface() is not None)
        if target is None:
            print(f"no showing editable object named {name!r}", file=sys.stderr)
            return 1
        return 0 if target.get_editable_text_iface().set_text_contents(argv[4]) else 1
    target = find_showing(app, name, role, lambda a: a.get_selection_iface() is not None)
    if target is None:
        print(f"no showing object named {name!r} that offers selection", file=sys.stderr)
        return 1
    return 0 if target.get_selection_iface().select_child(int(argv[4])) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
