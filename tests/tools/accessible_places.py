"""Prints where assistive technology says the objects of one program are on the screen, one a line:
role|name|description|x y width height, in screen pixels.
    accessible_places.py PROGRAM_NAME"""
import sys

import pyatspi


def show(accessible):
    try:
        x, y, width, height = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        x = y = width = height = -1
    print(f"{accessible.getRoleName()}|{accessible.name}|{accessible.description}|"
          f"{x} {y} {width} {height}")
    for child in accessible:
        if child is not None:
            show(child)


programs = [a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == sys.argv[1]]
if len(programs) != 1:
    sys.exit(f"{len(programs)} programs named {sys.argv[1]} on the accessibility bus")
show(programs[0])
