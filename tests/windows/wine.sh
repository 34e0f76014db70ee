# Sourced by the tests that run the Windows program under Wine on a real X server. Wine shows a
# program's windows as X11 windows, so the X helpers serve here as well; what assistive technology
# tells on Linux is read from the screen instead, since a program under Wine offers none.

source "$(dirname "${BASH_SOURCE[0]}")/../shell/x11.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../shell/program.sh"

# Wine's own notes and fixmes would bury what the test says.
export WINEDEBUG=-all

# start_wine: a new Wine prefix in $work, its server started and the prefix made ready before the
# program runs. Wine's lasting processes (the server, services, the desktop) write to a file and
# not to the test's output, which would otherwise stay open after the test ends and keep ctest
# waiting; they end with the test.
start_wine() {
    export WINEPREFIX="$work/wine"
    mkdir -p "$WINEPREFIX"
    # Wine links the user's folders in the prefix to folders in HOME, which stays the test's.
    export HOME="$work/home"
    mkdir -p "$HOME"
    # Without .NET and the web browser engine a new prefix would ask to download them, in a window
    # no one answers; and an installer's shortcuts must not become entries of the machine's menus.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # The server goes into the background once it is ready.
    wineserver -p >"$work/wineserver.log" 2>&1 </dev/null ||
        fail "wineserver did not start: $(cat "$work/wineserver.log")"
    wine_server_started=1
    wineboot -i >"$work/wineboot.log" 2>&1 </dev/null ||
        fail "wineboot could not make the Wine prefix ready: $(tail -n 5 "$work/wineboot.log")"
}

# Ends every process of the test's Wine prefix, then what scratch.sh stops; the EXIT trap.
stop_wine() {
    if [ -n "${wine_server_started:-}" ]; then
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
    fi
    cleanup
}
trap stop_wine EXIT

# start_wine_program PROGRAM.EXE: starts the program under Wine in the background, its standard
# output and error in $work; sets app_pid and app_window. Wine's process keeps the program's
# process id and ends with its exit status.
start_wine_program() {
    wine "$1" >"$work/app.out" 2>"$work/app.err" </dev/null &
    app_pid=$!
    pids+=($app_pid)
    app_window=$(xdo_search --sync --onlyvisible --name '^Ondoria$' | head -n 1 || true)
    [ -n "$app_window" ] || fail "no window titled Ondoria appeared; the program \
$(kill -0 "$app_pid" 2>/dev/null && echo "still runs" || echo "has ended"): $(cat "$work/app.err")"
}

# grab WIDTH HEIGHT X Y FILE: a part of the client area, given in the forms' pixels, as raw 8-bit
# RGB; compared with cmp, which is quick enough to catch a frame shown for 1.5 s on a busy
# machine.
grab() {
    import -window root -crop "$1x$2+$((client_x + $3))+$((client_y + $4))" +repage -depth 8 \
        "rgb:$5" || fail "import could not read the screen"
}

# expected_picture TICKS WAVELENGTH WIDTH HEIGHT FILE: the top-left WIDTH by HEIGHT of the frame
# the core computes for that tick and wavelength, as grab writes what the screen shows.
expected_picture() {
    "$expected_frame" "$1" "$2" | convert - -crop "$3x$4+0+0" +repage -depth 8 "rgb:$5" ||
        fail "no expected frame for $1 ticks at wavelength $2"
}

# pixels_apart WIDTH HEIGHT A B: prints how many pixels of two raw pictures differ, for the
# message of a test that found them apart.
pixels_apart() {
    compare -metric AE -size "$1x$2" -depth 8 "rgb:$3" "rgb:$4" null: 2>&1 || true
}
