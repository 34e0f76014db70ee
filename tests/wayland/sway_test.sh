#!/usr/bin/env bash
# The real program in a Wayland session: a headless sway with one 1920x1080 output at scale 2,
# natively (Qt's Wayland plugin) and through XWayland. Each way: nothing on standard error, the
# identity the desktop entry names, the window within the output, one error box for a bad
# wavelength, the New canvas dialog above the main window and asked to the front by New...,
# and File > Exit with status 0. Then many starts and exits on a machine kept busy, some with
# the display's teardown made to hang: every one must end with status 0 within the limit.
#   sway_test.sh PROGRAM HANG_LIBRARY [CYCLES]
set -euo pipefail
program=$(realpath "$1")
hang_library=$(realpath "$2")
cycles=${3:-30}
# Only the part named, when told: session (the uses natively and through XWayland) or exits.
parts=${4:-session exits}
# The longest a File > Exit or a close may take, in seconds.
exit_limit=2

source "$(dirname "$0")/../shell/scratch.sh"
source "$(dirname "$0")/../shell/wayland.sh"
failures=()
# A fault that leaves the session usable: the test goes on, and fails at the end.
fault() {
    echo "FAULT: $*" >&2
    failures+=("$*")
}

session_copy "$program" "$hang_library"
program=${copied[0]} hang_library=${copied[1]}

cat >"$work/config" <<END
output HEADLESS-1 resolution 1920x1080 scale 2
exec printenv DISPLAY >$runtime/display
END
chmod 644 "$work/config"
# In a session of its own, so that its XWayland and whatever it starts end with it.
in_session WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    setsid sway -c "$work/config" >"$work/sway.log" 2>&1 &
groups+=($!)
for i in $(seq 100); do
    [ -s "$runtime/display" ] && break
    sleep 0.1
done
[ -s "$runtime/display" ] || fail "sway did not start: $(tail -n 5 "$work/sway.log")"
WAYLAND_DISPLAY=$(cd "$runtime" && ls wayland-* | grep -v lock | head -n 1)
SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock)
xwayland_display=$(cat "$runtime/display")
export WAYLAND_DISPLAY SWAYSOCK

# A virtual keyboard that stays for the whole test: each wtype brings one of its own, and the
# seat losing its last keyboard when that one goes would close the program's menus.
in_session wtype -s 3600000 &
pids+=($!)

# The program's windows, one a line: title|app id or X11 class|shell|x y width height|flags|id,
# in sway's stacking order among floating windows (the last is on top).
windows() {
    as_session swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("pid"):
        r = node["rect"]
        identity = node.get("app_id") or (node.get("window_properties") or {}).get("class")
        flags = [f for f in ("focused", "urgent") if node.get(f)]
        print("|".join([node.get("name") or "", identity or "", node.get("shell") or "",
                        "%d %d %d %d" % (r["x"], r["y"], r["width"], r["height"]), ",".join(flags),
                        str(node["id"])]))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
window() { windows | grep "^$1|" || true; }
# Waits until the number of windows with the title is as given.
wait_for_windows() {
    local title=$1 count=$2 i
    for i in $(seq 100); do
        [ "$(window "$title" | wc -l)" -eq "$count" ] && return 0
        sleep 0.1
    done
    return 1
}
keys() { as_session wtype -s 150 "$@"; }
# wait_for_flag TITLE FLAG...: waits up to 30 seconds until the window with the title has one of
# the flags (focused, urgent).
wait_for_flag() {
    local title=$1 i flag
    shift
    for i in $(seq 300); do
        for flag in "$@"; do
            [[ "$(window "$title")" == *"|"*"$flag"*"|"* ]] && return 0
        done
        sleep 0.1
    done
    return 1
}
# XWayland takes the keys of a second virtual keyboard with the first one's keymap: X clients
# get theirs through the X server instead.
x_keys=no
file_menu() {
    if [ $x_keys = yes ]; then
        as_session DISPLAY="$xwayland_display" xdotool key alt+f sleep 0.3 key "$1"
    else
        keys -M alt -P f -p f -m alt -s 300 "$1"
    fi
}
shoot() { as_session grim "$runtime/shot.png" && cp "$runtime/shot.png" "$work/$1.png"; }
# The output in logical pixels.
output_width=960 output_height=540

start_program() {
    in_session "$@" "$program" >"$work/app.out" 2>"$work/app.err" &
    app_pid=$!
    pids+=($app_pid)
    wait_for_windows Ondoria 1 || fail "no window titled Ondoria appeared ($*)"
    main_id=$(window Ondoria | cut -d'|' -f6)
    # Sway gives a new window the keyboard; keys sent before that would go elsewhere.
    wait_for_flag Ondoria focused || fail "the new window did not get the keyboard ($*)"
}
focus_main() {
    as_session swaymsg "[con_id=$main_id] focus" >/dev/null
    wait_for_flag Ondoria focused || fail "the main window did not get the keyboard back"
}
# choose_until KEY COMMAND...: File > KEY, sent again (after Escape) while the command does not
# succeed: on a busy machine the menu may open after the item's key has already gone.
choose_until() {
    local key=$1 attempt
    shift
    for attempt in 1 2 3; do
        file_menu "$key"
        "$@" && return 0
        keys -k Escape
    done
    return 1
}
# Waits for the program to end, at most the exit limit from now; sets app_status and took.
wait_for_end() {
    local started=${1:-$(date +%s%N)} now
    while kill -0 "$app_pid" 2>/dev/null; do
        now=$(date +%s%N)
        [ $((now - started)) -le $((exit_limit * 1000000000)) ] || break
        sleep 0.02
    done
    took=$(awk -v ns=$(($(date +%s%N) - started)) 'BEGIN { printf "%.2f", ns / 1e9 }')
    if kill -0 "$app_pid" 2>/dev/null; then
        app_status=hung
        shoot hung || true
        # What it was doing, for whoever reads the failure.
        echo "the program hangs in: $(cat /proc/$app_pid/wchan 2>/dev/null); $(grep -c . /proc/$app_pid/task/*/stat 2>/dev/null | wc -l) threads" >&2
        kill -9 "$app_pid"
        wait "$app_pid" 2>/dev/null || true
        return
    fi
    app_status=0
    wait "$app_pid" || app_status=$?
}

# Chooses File > Exit and sets started to when it was chosen. The keys took effect when the window
# goes; a menu that opened too late for them leaves the window, and File > Exit is chosen again,
# timed from then. A teardown that hangs leaves no window, so it is still caught.
exit_by_menu() {
    local attempt i
    for attempt in 1 2 3; do
        started=$(date +%s%N)
        file_menu x
        for i in $(seq 40); do
            [ -n "$(window Ondoria)" ] || return 0
            sleep 0.05
        done
        kill -0 "$app_pid" 2>/dev/null || return 0
        echo "the window is still shown 2 s after File > Exit: chosen again"
        keys -k Escape
    done
}

# One session of use, with the platform the given variables choose.
use_program() {
    local way=$1 shell=$2
    shift 2
    start_program "$@"
    local main
    main=$(window Ondoria)
    IFS='|' read -r _ identity window_shell rect _ <<<"$main"
    [ "$window_shell" = "$shell" ] || fault "$way: the window came through $window_shell"
    # The desktop entry is ondoria.desktop, with StartupWMClass=ondoria.
    [ "$identity" = ondoria ] || fault "$way: the window's app id or class is '$identity'"
    read -r x y width height <<<"$rect"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le $output_width ] &&
        [ $((y + height)) -le $output_height ] ||
        fault "$way: the window with its border spans $width x $height at ($x, $y) on the ${output_width}x$output_height output"
    shoot "$way-start"

    # Start has the keyboard first; the wavelength field is next. A bad text fails at every
    # tick, 1.5 seconds apart: after three ticks, still one box.
    if [ $x_keys = yes ]; then
        as_session DISPLAY="$xwayland_display" xdotool key space Tab ctrl+a type "<b>x</b>"
    else
        keys " " -k Tab -M ctrl a -m ctrl "<b>x</b>"
    fi
    wait_for_windows Ondoria 2 || fault "$way: no error box for a bad wavelength"
    sleep 3.2
    [ "$(window Ondoria | wc -l)" -eq 2 ] || fault "$way: $(($(window Ondoria | wc -l) - 1)) error boxes"
    shoot "$way-error"
    # Sway gives the keyboard to every window it maps, whatever the program asks.
    echo "$way, error box: $(window Ondoria | tr '\n' ';')"
    focus_main

    choose_until n wait_for_windows "New canvas" 1 || fault "$way: File > New... showed no dialog"
    local stack
    stack=$(windows | cut -d'|' -f1 | tr '\n' ';')
    [[ "$stack" == *"Ondoria;"*"New canvas;"* ]] || fault "$way: the dialog is not above the main window: $stack"
    shoot "$way-dialog"
    # The main window to the front, then New... again: the program asks for the dialog to be
    # activated. Sway's default is to mark it urgent instead (its focus_on_window_activation).
    focus_main
    choose_until n wait_for_flag "New canvas" urgent focused
    echo "$way, New... again with sway's default: $(window 'New canvas')"
    [[ "$(window 'New canvas')" == *"|"*urgent* || "$(window 'New canvas')" == *focused* ]] ||
        fault "$way: New... did not ask for the dialog to be activated: $(window 'New canvas')"
    as_session swaymsg 'focus_on_window_activation focus' >/dev/null
    focus_main
    if [ $way = xwayland ]; then
        file_menu n
        sleep 1
    else
        choose_until n wait_for_flag "New canvas" focused
    fi
    # Sway 1.7 then gives the dialog the keyboard but leaves it below the main window.
    echo "$way, New... again when sway honours activation, bottom to top: $(windows | tr '\n' ';')"
    # Sway 1.7 honours it for Wayland windows only; X11 windows stay marked urgent.
    [[ $way == xwayland || "$(window 'New canvas')" == *focused* ]] ||
        fault "$way: New... did not bring the dialog to the keyboard: $(window 'New canvas')"
    shoot "$way-activated"
    as_session swaymsg 'focus_on_window_activation urgent' >/dev/null

    # File > Exit from the main window. Through XWayland the X server's test keys reach the
    # program no more once sway has left a window marked urgent: the window is closed instead.
    focus_main
    started=$(date +%s%N)
    if [ $x_keys = yes ]; then
        as_session swaymsg "[con_id=$main_id] kill" >/dev/null
    else
        exit_by_menu
    fi
    wait_for_end "${started:-}"
    [ "$app_status" = 0 ] || fault "$way: the program ended with status $app_status"
    if [ -s "$work/app.err" ]; then
        fault "$way: the program wrote to standard error: $(head -c 2000 "$work/app.err")"
    fi
    wait_for_windows Ondoria 0 || fault "$way: windows left after the program ended"
}

if [[ $parts == *session* ]]; then
    # A real session names both displays; Qt is to choose Wayland itself.
    use_program native xdg_shell XDG_SESSION_TYPE=wayland DISPLAY="$xwayland_display"
    x_keys=yes
    use_program xwayland xwayland QT_QPA_PLATFORM=xcb DISPLAY="$xwayland_display"
    x_keys=no
fi
[[ $parts == *exits* ]] || cycles=0

# Starts and exits on a busy machine, by File > Exit and by closing the main window, some with
# the display's teardown hanging for good.
stress-ng --cpu "$(nproc)" --quiet >/dev/null 2>&1 &
stress=$!
pids+=($stress)
slowest=0 ended=0
for cycle in $(seq "$cycles"); do
    preload=() how="File > Exit"
    [ $((cycle % 5)) -eq 0 ] && preload=(LD_PRELOAD="$hang_library") how="File > Exit, teardown hanging"
    [ $((cycle % 5)) -eq 3 ] && how="closing the window"
    [ $((cycle % 10)) -eq 3 ] && preload=(LD_PRELOAD="$hang_library") how="closing the window, teardown hanging"
    # The sanitizers' run-time must come first; the preloaded library is ours and harmless.
    start_program XDG_SESSION_TYPE=wayland ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
        "${preload[@]}"
    started=$(date +%s%N)
    if [[ $how == closing* ]]; then
        as_session swaymsg "[con_id=$main_id] kill" >/dev/null
    else
        exit_by_menu
    fi
    wait_for_end "$started"
    if [ "$app_status" != 0 ]; then
        fault "cycle $cycle ($how): status $app_status after ${took}s"
    else
        ended=$((ended + 1))
    fi
    slowest=$(awk -v a="$slowest" -v b="$took" 'BEGIN { print (b > a) ? b : a }')
done
kill "$stress"
echo "$ended of $cycles exits under load ended with status 0 within ${exit_limit}s; the slowest took ${slowest}s"

if [ ${#failures[@]} -gt 0 ]; then
    # What the screen showed, for whoever reads the failure.
    mkdir -p sway_test_screens && cp "$work"/*.png sway_test_screens/ 2>/dev/null || true
    echo "FAIL: ${#failures[@]} faults; screenshots in $(pwd)/sway_test_screens" >&2
    exit 1
fi
echo "PASS"
