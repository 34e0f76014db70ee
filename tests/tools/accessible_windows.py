"""Prints the windows and menus of one program as assistive technology sees them through AT-SPI,
one a line:
    role|name|width height|states
for each of its windows (frame, dialog, alert, ...) and each of its menus (popup menu, named
after the menu item that opens it), with the states that matter to the tests among showing and
active (the window the program holds to have the keyboard). Sizes are in the desktop's logical
pixels; a Wayland client knows no position of its own, so none is printed. It walks only the way
from the program to its menus, and asks AT-SPI directly rather than through pyatspi, to answer
in a fraction of a second on a busy machine: the tests ask it many times. A program that is
not on the accessibility bus, not yet or no more, has no windows.
With "messages", it prints instead the messages shown inside its windows (alerts and dialogs
that are no windows of their own), one a line: role|name|width height|states|window's name.
    accessible_windows.py PROGRAM [messages]
    accessible_windows.py serve     the same for each request (see tool_server.py)"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import tool_server  # noqa: E402

# The roles on the way from a window to its menus.
WAY = {"menu bar", "menu item", "popup menu"}
STATES = [("showing", Atspi.StateType.SHOWING), ("active", Atspi.StateType.ACTIVE)]


def children(accessible):
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            yield child


def show(accessible, name):
    states = accessible.get_state_set()
    size = accessible.get_size() if accessible.get_role_name() != "popup menu" else None
    print("|".join([accessible.get_role_name(), name,
                    f"{size.x} {size.y}" if size else "? ?",
                    ",".join(word for word, state in STATES if states.contains(state))]))


def menus(accessible, depth):
    for child in children(accessible):
        role = child.get_role_name()
        if role == "popup menu":
            show(child, accessible.get_name())
        if depth > 0 and role in WAY:
            menus(child, depth - 1)


# A message inside a window; a window's own objects lie a few levels deep at most.
MESSAGES = {"alert", "dialog"}


def messages(accessible, window, depth):
    for child in children(accessible):
        role = child.get_role_name()
        if role in MESSAGES:
            states = child.get_state_set()
            size = child.get_size()
            print("|".join([role, child.get_name(), f"{size.x} {size.y}",
                            ",".join(word for word, state in STATES if states.contains(state)),
                            window]))
        elif depth > 0 and role not in WAY:
            messages(child, window, depth - 1)


def list_windows(program, what="windows"):
    desktop = Atspi.get_desktop(0)
    # A server's answers are as fresh as a new run's: nothing from the last request is kept.
    desktop.clear_cache()
    programs = [p for p in children(desktop) if p.get_name() == program]
    if len(programs) > 1:
        sys.exit(f"{len(programs)} programs named {program} on the accessibility bus")
    for window in children(programs[0]) if programs else []:
        if what == "messages":
            messages(window, window.get_name(), 6)
        else:
            show(window, window.get_name())
            menus(window, 3)
    return 0


if sys.argv[1:] == ["serve"]:
    tool_server.serve(lambda arguments: list_windows(*arguments))
else:
    list_windows(*sys.argv[1:3])
