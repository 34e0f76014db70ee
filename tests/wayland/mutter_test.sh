#!/usr/bin/env bash
# The real program in GNOME's Wayland session: a headless mutter with a 1920x1080 monitor and
# its XWayland. There the program takes X11 so that mutter draws the frames: the main window
# offers no maximising or resizing, the New canvas dialog no minimising, maximising or closing,
# and the dialog belongs to the main window. New... brings the shown dialog to the keyboard, and
# File > Exit ends the program with status 0 within the limit and nothing on standard error.
#   mutter_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
exit_limit=2

source "$(dirname "$0")/../shell/scratch.sh"
source "$(dirname "$0")/../shell/wayland.sh"

session_copy "$program"
program=${copied[0]}

# In a session of its own: dbus-run-session does not pass its end on to mutter, nor mutter to its
# XWayland, so they are ended as one group.
in_session setsid dbus-run-session -- mutter --headless --wayland --virtual-monitor 1920x1080 \
    --wayland-display=mutter-test >"$work/mutter.log" 2>&1 &
groups+=($!)
# Mutter starts its XWayland at once; its display and key are on its command line.
xwayland=
for i in $(seq 300); do
    xwayland=$(pgrep -u "$(stat -c %u "$runtime")" -a Xwayland | grep -- "-auth $runtime/" || true)
    [ -n "$xwayland" ] && [ -S "$runtime/mutter-test" ] && break
    sleep 0.1
done
[ -n "$xwayland" ] || fail "mutter or its XWayland did not start: $(tail -n 5 "$work/mutter.log")"
DISPLAY=$(awk '{ print $3 }' <<<"$xwayland")
XAUTHORITY=$(sed -n 's/.* -auth \([^ ]*\).*/\1/p' <<<"$xwayland")
export DISPLAY XAUTHORITY
for i in $(seq 100); do
    as_session xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

# GNOME's session as it names itself; the Wayland display is there too.
in_session XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=mutter-test \
    "$program" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
pids+=($app_pid)
find_window() {
    local i id
    for i in $(seq 150); do
        id=$(as_session xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
main=$(find_window '^Ondoria$') || fail "no X11 window titled Ondoria: the program did not take XWayland"
actions() { as_session xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
# Succeeds when the program shows a menu: a window of its own that mutter does not manage.
menu_shown() {
    local window
    for window in $(as_session xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        as_session xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes' &&
            return 0
    done
    return 1
}
# Opens the File menu of the main window and chooses the item with the given mnemonic once the
# menu is shown: a key sent sooner lands in the wavelength field.
choose_from_file_menu() {
    local i
    as_session xdotool windowactivate --sync "$main" key alt+f
    for i in $(seq 300); do
        menu_shown && break
        sleep 0.1
    done
    menu_shown || fail "the File menu did not open"
    as_session xdotool key "$1"
}
[[ "$(as_session xprop -id "$main" WM_CLASS)" == *'"ondoria", "ondoria"'* ]] ||
    fail "the window's class is not the desktop entry's: $(as_session xprop -id "$main" WM_CLASS)"
for action in MAXIMIZE RESIZE FULLSCREEN; do
    [[ "$(actions "$main")" != *"_NET_WM_ACTION_$action"* ]] ||
        fail "mutter offers $action for the main window: $(actions "$main")"
done

choose_from_file_menu n
dialog=$(find_window '^New canvas$') || fail "File > New... showed no dialog"
for action in MINIMIZE MAXIMIZE RESIZE CLOSE; do
    [[ "$(actions "$dialog")" != *"_NET_WM_ACTION_$action"* ]] ||
        fail "mutter offers $action for the dialog: $(actions "$dialog")"
done
transient_for=$(as_session xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*window id # *//p')
[ "$((transient_for))" = "$((main))" ] || fail "the dialog does not belong to the main window"

# The main window to the front, then New... again: the dialog comes back with the keyboard.
active() { as_session xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # *//p'; }
choose_from_file_menu n
for i in $(seq 300); do
    [ "$(($(active)))" = "$((dialog))" ] && break
    sleep 0.1
done
[ "$(($(active)))" = "$((dialog))" ] || fail "New... did not bring the dialog back to the keyboard"

choose_from_file_menu x
started=$(date +%s%N)
while kill -0 "$app_pid" 2>/dev/null && [ $(($(date +%s%N) - started)) -le $((exit_limit * 1000000000)) ]; do
    sleep 0.02
done
kill -0 "$app_pid" 2>/dev/null && fail "the program still runs ${exit_limit}s after File > Exit"
status=0
wait "$app_pid" || status=$?
[ $status -eq 0 ] || fail "File > Exit ended with status $status"
if [ -s "$work/app.err" ]; then
    cat "$work/app.err" >&2
    fail "the program wrote to standard error"
fi
echo "PASS"
