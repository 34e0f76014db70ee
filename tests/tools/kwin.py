"""Reads and works KWin's windows through its scripting over D-Bus, and takes screenshots
through its screenshot interface, for the tests that run the program in a headless KWin. Run it
in the session (its D-Bus session bus); the session must allow test clients its screenshots
(KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1).
    kwin.py windows            the windows bottom to top, one a line:
                               title|class or app id|wayland or x11|x y width height|flags|id
                               (flags: active, urgent, minimized; the frame in logical pixels)
    kwin.py do ID STATEMENT    runs a script statement with `window` the window with that id,
                               such as "workspace.activeClient = window"; fails when there is
                               no such window
    kwin.py shoot FILE         the whole output, in its own pixels, as a PNG picture
    kwin.py serve              the same for each request (see tool_server.py)
A script's result comes back through a D-Bus method of this program's own, since KWin prints
what scripts print only to its log."""
import json
import os
import subprocess
import sys
import tempfile
import threading

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import tool_server  # noqa: E402

INTERFACE = "org.ondoria.KWinReport"
NODE = Gio.DBusNodeInfo.new_for_xml(
    f'<node><interface name="{INTERFACE}"><method name="Report">'
    '<arg type="s" direction="in"/></method></interface></node>')
# What the scripts share: a window as the tests see it. KWin marks a second window with the same
# title "Title <2>" (and a left-to-right mark); the window's own title is without it.
DESCRIBE = r"""
function describe(w) {
    const g = w.frameGeometry;
    const flags = [];
    if (w.active) flags.push("active");
    if (w.demandsAttention) flags.push("urgent");
    if (w.minimized) flags.push("minimized");
    return [w.caption.replace(/ <[0-9]+>\u200e?$/, ""), w.resourceClass,
            String(w).startsWith("KWin::XwaylandWindow") ? "x11" : "wayland",
            [g.x, g.y, g.width, g.height].map(Math.round).join(" "), flags.join(","),
            w.internalId.toString()].join("|");
}
function byId(id) {
    return workspace.clientList().find(w => w.internalId.toString() === id);
}
"""


def run_script(bus, body):
    """Runs the script body in KWin; returns what it reports (a string), or None."""
    name = f"org.ondoria.KWinReport{os.getpid()}"
    reports = []
    loop = GLib.MainLoop()

    def called(connection, sender, path, interface, method, parameters, invocation):
        reports.append(parameters.unpack()[0])
        invocation.return_value(None)
        loop.quit()

    registration = bus.register_object("/", NODE.interfaces[0], called)
    owner = Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, None, None)
    script = DESCRIBE + f"""
const report = (function() {{ {body} }})();
callDBus("{name}", "/", "{INTERFACE}", "Report", String(report));
"""
    handle, path = tempfile.mkstemp(suffix=".js")
    try:
        os.write(handle, script.encode())
        os.close(handle)

        def scripting(method, *args):
            return bus.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", method,
                                 GLib.Variant("(" + "s" * len(args) + ")", args) if args else None,
                                 None, Gio.DBusCallFlags.NONE, 30000, None)

        scripting("loadScript", path, name)
        try:
            scripting("start")
            # The limit only ends a script that failed; KWin reports its error in its log.
            GLib.timeout_add_seconds(30, loop.quit)
            loop.run()
        finally:
            scripting("unloadScript", name)
    finally:
        os.unlink(path)
        Gio.bus_unown_name(owner)
        bus.unregister_object(registration)
    return reports[0] if reports else None


def shoot(bus, file):
    reading, writing = os.pipe()
    descriptors = Gio.UnixFDList.new()
    index = descriptors.append(writing)
    os.close(writing)
    data = bytearray()

    def read_all():
        while chunk := os.read(reading, 1 << 16):
            data.extend(chunk)

    reader = threading.Thread(target=read_all)
    reader.start()
    try:
        result, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
            "CaptureActiveScreen",
            GLib.Variant("(a{sv}h)", ({"native-resolution": GLib.Variant("b", True)}, index)),
            GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 30000, descriptors, None)
    finally:
        # KWin writes the picture and closes its end; ours must go too for the reader to end.
        del descriptors
        reader.join()
        os.close(reading)
    meta = result.unpack()[0]
    # Format 5 is QImage's ARGB32: blue, green, red, alpha in memory.
    if meta.get("format") != 5 or len(data) != meta["stride"] * meta["height"]:
        sys.exit(f"kwin.py: a screenshot of {len(data)} bytes, described as {meta}")
    subprocess.run(["convert", "-size", f"{meta['stride'] // 4}x{meta['height']}", "-depth", "8",
                    "bgra:-", "-crop", f"{meta['width']}x{meta['height']}+0+0", "+repage", file],
                   input=bytes(data), check=True)


def main(arguments):
    """Does what the arguments ask; returns the status."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    command = arguments[:1]
    if command == ["windows"] and len(arguments) == 1:
        report = run_script(bus, """
            return workspace.clientList().slice().sort((a, b) => a.stackingOrder - b.stackingOrder)
                .map(describe).join("\\n");""")
        if report is None:
            sys.exit("kwin.py: the window script did not report")
        if report:
            print(report)
    elif command == ["do"] and len(arguments) == 3:
        report = run_script(bus, f"""
            const window = byId({json.dumps(arguments[1])});
            if (!window) return "no window";
            {arguments[2]};
            return "done";""")
        if report != "done":
            sys.exit(f"kwin.py: {arguments[2]} on window {arguments[1]}: {report}")
    elif command == ["shoot"] and len(arguments) == 2:
        shoot(bus, arguments[1])
    else:
        sys.exit(__doc__)
    return 0


if sys.argv[1:] == ["serve"]:
    tool_server.serve(main)
else:
    main(sys.argv[1:])
