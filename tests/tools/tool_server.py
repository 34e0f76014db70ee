"""Runs one of the tests' tools as a server for a whole session, so that a test that asks it
many times on a busy machine pays for starting Python and its libraries once. It reads requests
from standard input, a line each: an id, then the tool's arguments, separated by tabs; and
answers each with a line "\\x1e<id> begin", what the tool prints, and a line "\\x1e<id> <status>".
tests/shell/wayland.sh's ask reads the answers."""
import sys
import traceback

MARK = "\x1e"


def serve(run):
    """Answers requests with run(arguments), which prints its answer and returns a status."""
    for line in sys.stdin:
        request, *arguments = line.rstrip("\n").split("\t")
        print(f"{MARK}{request} begin", flush=True)
        try:
            status = run(arguments)
        except SystemExit as end:
            if end.code not in (None, 0):
                print(end.code if isinstance(end.code, str) else f"status {end.code}")
            status = end.code if isinstance(end.code, int) else 1
        except Exception:  # noqa: BLE001 - a failed request must not end the server
            print(traceback.format_exc().replace("\n", " "))
            status = 1
        print(f"{MARK}{request} {status}", flush=True)
