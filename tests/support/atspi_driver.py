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
  atspi_driver.py text PID NAME [ROLE]
      Prints what the first showing object with that name (and role) answers for its text, as
      one JSON object: {"count": N, "text": "...", "caret": N, "selection": [start, end],
      "line": "...", "run": [start, end]} (the line at the caret and the run of attributes at
      the start, as a screen reader asks for them).
  atspi_driver.py watch PID
      Listens to the program's text changes, focus changes, objects shown and changes of
      description, and
      prints "ready" when it hears an object of the program take the description START_OF_WATCH
      (the program learns only after a while that someone listens, so it sends that one until
      it is heard, and keeps it until then); then, once an object of the program takes the
      description END_OF_WATCH (the bus keeps one program's events in order, so every earlier
      one has arrived), one JSON object a line for each event before it:
      {"type": "object:text-changed:insert", "role": "...", "name": "...", "detail": "...",
       "child": N}.

The program is found on the bus by its process id; the driver waits a bounded time for it to
register. Exit status 0 on success, 1 when the object is not there, 2 on wrong use, 3 when the
program never appeared on the bus.
"""
import json
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
# The boundary call is deprecated, but it is the one screen readers make.
warnings.simplefilter("ignore", DeprecationWarning)
from gi.repository import Atspi, GLib  # noqa: E402

START_OF_WATCH = "quellmark: start of watch"
END_OF_WATCH = "quellmark: end of watch"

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


def describe(path, accessible):
    return {
        "path": "/".join(path),
        "role": accessible.get_role_name(),
        "name": accessible.get_name() or "",
        "states": states_of(accessible),
        "actions": actions_of(accessible),
        "description": accessible.get_description() or "",
    }


def find_showing(app, name, role):
    for _, accessible in walk(app, []):
        if accessible.get_name() != name or (role and accessible.get_role_name() != role):
            continue
        if accessible.get_state_set().contains(Atspi.StateType.SHOWING):
            return accessible
    return None


def text_of(accessible):
    if "Text" not in accessible.get_interfaces():
        return None
    text = Atspi.Text
    count = text.get_character_count(accessible)
    caret = text.get_caret_offset(accessible)
    selection = [0, 0]
    if text.get_n_selections(accessible) > 0:
        found = text.get_selection(accessible, 0)
        selection = [found.start_offset, found.end_offset]
    # As Orca asks for the line at the caret: by the older boundary call, at the last character
    # when the caret stands after it.
    line = text.get_text_at_offset(accessible, max(0, min(caret, count - 1)),
                                   Atspi.TextBoundaryType.LINE_START)
    run = text.get_attribute_run(accessible, 0, False)
    return {"count": count, "text": text.get_text(accessible, 0, count), "caret": caret,
            "selection": selection, "line": line.content or "",
            "run": [run.start_offset, run.end_offset]}


def watch(app):
    pid = app.get_process_id()
    seen = []
    started = []

    def on_event(event):
        try:
            source = event.source
            if source is None or source.get_process_id() != pid:
                return
            detail = event.any_data if isinstance(event.any_data, str) else ""
            if event.type == "object:property-change:accessible-description":
                # Qt sends the object, not the new description, so it is asked for; the program
                # keeps a mark until the watcher has seen it.
                detail = source.get_description() or ""
            if detail == START_OF_WATCH:
                if not started:
                    started.append(True)
                    print("ready", flush=True)
                return
            if not started:
                return
            if detail == END_OF_WATCH:
                Atspi.event_quit()
                return
            seen.append({"type": event.type, "role": source.get_role_name(),
                         "name": source.get_name() or "", "detail": detail,
                         "child": event.detail1})
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(on_event)
    # The program learns of each kind in the order they are registered: the marks' kind comes
    # last, so once a mark is heard every other kind is sent too.
    for kind in ("object:text-changed", "object:state-changed:focused",
                 "object:state-changed:showing", "focus:",
                 "object:property-change:accessible-description"):
        listener.register(kind)

    # A test that ends without its end mark closes this pipe: the watcher ends with it.
    def on_parent_gone(_source, _condition):
        Atspi.event_quit()
        return False

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_ERR, on_parent_gone)
    Atspi.event_main()
    for event in seen:
        print(json.dumps(event))


def main(argv):
    if len(argv) < 3 or argv[1] not in ("tree", "press", "text", "watch"):
        print(__doc__, file=sys.stderr)
        return 2
    # Every answer is read from the program itself, never from a cache of earlier answers.
    Atspi.set_timeout(5000, -1)
    app = find_application(int(argv[2]))
    if app is None:
        print("the program did not appear on the accessibility bus", file=sys.stderr)
        return 3
    app.clear_cache()
    if argv[1] == "tree":
        for path, accessible in walk(app, []):
            print(json.dumps(describe(path, accessible)))
        return 0
    if argv[1] == "watch":
        watch(app)
        return 0
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    name = argv[3]
    role = argv[4] if len(argv) > 4 else None
    if argv[1] == "text":
        accessible = find_showing(app, name, role)
        answer = text_of(accessible) if accessible is not None else None
        if answer is None:
            print(f"no showing object named {name!r} with text", file=sys.stderr)
            return 1
        print(json.dumps(answer))
        return 0
    for _, accessible in walk(app, []):
        if accessible.get_name() != name or (role and accessible.get_role_name() != role):
            continue
        if not accessible.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        action = accessible.get_action_iface()
        if action is not None and action.get_n_actions() > 0:
            return 0 if action.do_action(0) else 1
    print(f"no showing object named {name!r} with an action", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
