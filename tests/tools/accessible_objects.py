"""Prints the objects of one program as assistive technology sees them through AT-SPI, one a
line: role|name|description|names of the objects that label it. Given a role and a name, prints
what the one object with them holds instead: the text of a text field, the description of
anything else, or with "states" its states, one a line (active, showing, ...); and fails when
the program has no such object. With "set TEXT", it puts the text into that text field, as
assistive technology may, without moving the keyboard from the window that has it.
    accessible_objects.py PROGRAM [ROLE NAME [states | set TEXT]]"""
import sys

import pyatspi


def labels_of(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return ",".join(names)


def objects(accessible):
    yield accessible
    for child in accessible:
        if child is not None:
            yield from objects(child)


def value_of(accessible):
    if accessible.getRole() == pyatspi.ROLE_TEXT:
        return accessible.queryText().getText(0, -1)
    return accessible.description


programs = [a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == sys.argv[1]]
if len(programs) != 1:
    sys.exit(f"{len(programs)} programs named {sys.argv[1]} on the accessibility bus")
if len(sys.argv) == 2:
    for accessible in objects(programs[0]):
        print(f"{accessible.getRoleName()}|{accessible.name}|{accessible.description}|"
              f"{labels_of(accessible)}")
else:
    role, name = sys.argv[2:4]
    found = [a for a in objects(programs[0]) if a.getRoleName() == role and a.name == name]
    if len(found) != 1:
        sys.exit(f"{len(found)} objects {role} '{name}' in {sys.argv[1]}")
    if sys.argv[4:5] == ["set"] and len(sys.argv) == 6:
        if not found[0].queryEditableText().setTextContents(sys.argv[5]):
            sys.exit(f"{role} '{name}' did not take the text")
    elif sys.argv[4:] == ["states"]:
        for state in found[0].getState().getStates():
            print(pyatspi.stateToString(state))
    else:
        sys.stdout.write(value_of(found[0]) + "\n")
