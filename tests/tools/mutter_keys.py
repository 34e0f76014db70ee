"""Types keys into a headless mutter through its remote desktop interface on D-Bus, as xdotool
does on X11: mutter offers Wayland clients no virtual keyboard. It keeps one remote desktop
session for as long as it runs, since mutter drops the keys still queued when a session stops,
and reads the keys to type from standard input, a line each, with xdotool's words between tabs:
    key<TAB>alt+f<TAB>ctrl+a<TAB>Tab<TAB>type<TAB><b>x</b><TAB>key<TAB>Escape
"key" presses each combination in turn, modifiers first; "type" types each character of the
text. It answers each line with "done" once mutter has taken the keys, or with what was wrong.
It starts once mutter takes the keys of its keyboard. Run it in the session (its D-Bus session
bus).
    mutter_keys.py"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

# The keys the tests press by name, with xdotool's names, as X keysyms.
NAMED = {
    "ctrl": 0xffe3, "alt": 0xffe9, "shift": 0xffe1, "super": 0xffeb, "Tab": 0xff09,
    "Escape": 0xff1b, "space": 0x20, "Return": 0xff0d, "BackSpace": 0xff08, "Delete": 0xffff,
    "Left": 0xff51, "Up": 0xff52, "Right": 0xff53, "Down": 0xff54, "Home": 0xff50, "End": 0xff57,
    "F4": 0xffc1,
}


def keysym(name):
    if name in NAMED:
        return NAMED[name]
    # A printable character is its own keysym; mutter holds Shift for it where the layout needs.
    if len(name) == 1 and " " <= name <= "~":
        return ord(name)
    raise ValueError(f"no key '{name}'")


def combinations_of(words):
    """The key combinations the words press, each a list of keysyms."""
    if not words or words[0] not in ("key", "type"):
        raise ValueError(f"the words begin with neither key nor type: {words}")
    combinations = []
    mode = None
    for word in words:
        if word in ("key", "type"):
            mode = word
        elif mode == "key":
            combinations.append([keysym(part) for part in word.split("+")])
        else:
            combinations += [[keysym(character)] for character in word]
    return combinations


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def call(path, interface, method, parameters=None, reply=None):
        return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, parameters,
                             GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE,
                             30000, None)

    session = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                   "CreateSession", None, "(o)").unpack()[0]
    interface = "org.gnome.Mutter.RemoteDesktop.Session"
    call(session, interface, "Start")

    def idle_milliseconds():
        return bus.call_sync("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                             "org.gnome.Mutter.IdleMonitor", "GetIdletime", None,
                             GLib.VariantType("(t)"), Gio.DBusCallFlags.NONE, 30000,
                             None).unpack()[0]

    def keyboard_ready():
        """Mutter drops the keys of a new session's keyboard until its seat has taken the new
        device in, which takes longer on a busy machine. A Shift, pressed and released until
        mutter counts it as the user's activity (its idle time starts again), shows the keys
        arrive; it types nothing."""
        deadline = GLib.get_monotonic_time() + 60_000_000
        while GLib.get_monotonic_time() < deadline:
            sent = GLib.get_monotonic_time()
            for pressed in (True, False):
                call(session, interface, "NotifyKeyboardKeysym",
                     GLib.Variant("(ub)", (NAMED["shift"], pressed)))
            # A second for this Shift to be seen, then another Shift.
            while GLib.get_monotonic_time() < sent + 1_000_000:
                if idle_milliseconds() * 1000 < GLib.get_monotonic_time() - sent:
                    return True
                GLib.usleep(20_000)
        return False

    if not keyboard_ready():
        print("mutter_keys.py: mutter never took a key of the remote desktop's keyboard",
              file=sys.stderr, flush=True)
    try:
        for line in sys.stdin:
            try:
                for keys in combinations_of(line.rstrip("\n").split("\t")):
                    for key in keys:
                        call(session, interface, "NotifyKeyboardKeysym",
                             GLib.Variant("(ub)", (key, True)))
                    for key in reversed(keys):
                        call(session, interface, "NotifyKeyboardKeysym",
                             GLib.Variant("(ub)", (key, False)))
                print("done", flush=True)
            except (ValueError, GLib.Error) as error:
                print(f"mutter_keys.py: {error}".replace("\n", " "), flush=True)
    finally:
        call(session, interface, "Stop")


main()
