#!/usr/bin/env bash
# File > New... brings the New canvas dialog back whatever the window manager did to it: shown
# (viewable), in its normal state (WM_STATE Normal, neither shaded nor hidden) and active. One
# case a line below: the window manager, and what is done to the dialog before New....
#   dialog_restore_test.sh PROGRAM [SHOTS]
# SHOTS, a folder, gets a picture of the screen with the dialog back for each case.
set -euo pipefail
program=$(realpath "$1")
shots=${2:-}
shell=$(dirname "$0")/../shell
source "$shell/x11.sh"
source "$shell/a11y.sh"
source "$shell/program.sh"

cases=(
    "xfwm4   shaded"
    "xfwm4   minimized"
    "openbox shaded"
    "openbox minimized_with_owner"
)

start_xvfb
# xfwm4 reads its settings through xfconf, on the session bus.
start_accessibility_bus

manager_pid=
# start_manager NAME: starts that window manager in place of the one before, and returns once it
# manages the screen.
start_manager() {
    if [ -n "$manager_pid" ]; then
        kill "$manager_pid"
        wait "$manager_pid" 2>/dev/null || true
        # The property outlives the manager; the next one sets it anew.
        xprop -root -remove _NET_SUPPORTING_WM_CHECK
    fi
    case $1 in
    openbox) XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" openbox >"$work/manager.log" 2>&1 & ;;
    xfwm4) xfwm4 --compositor=off >"$work/manager.log" 2>&1 & ;;
    esac
    manager_pid=$!
    pids+=("$manager_pid")
    manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for manager_running || fail "$1 did not start: $(cat "$work/manager.log")"
}

window_state() { xprop -id "$1" WM_STATE _NET_WM_STATE 2>&1 | tr '\n\t' '  '; }
has_state() { [[ "$(xprop -id "$1" _NET_WM_STATE 2>/dev/null)" == *"_NET_WM_STATE_$2"* ]]; }
iconic() { [[ "$(xprop -id "$1" WM_STATE 2>/dev/null)" == *'window state: Iconic'* ]]; }
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
back() {
    mapped "$1" && [[ "$(xprop -id "$1" WM_STATE 2>/dev/null)" == *'window state: Normal'* ]] &&
        ! has_state "$1" SHADED && ! has_state "$1" HIDDEN && active "$1"
}

# What each case does to the dialog, and waits until the window manager has done it.
shade() {
    wmctrl -i -r "$dialog" -b add,shaded
    wait_until "$manager did not shade the dialog: $(window_state "$dialog")" has_state "$dialog" SHADED
}
minimize() {
    xdotool windowminimize "$dialog"
    wait_until "$manager did not minimise the dialog: $(window_state "$dialog")" iconic "$dialog"
}
# The main window minimised takes its dialog with it; the main window is then brought back, as
# from a task bar, and openbox brings the dialog with it, not active.
minimize_with_owner() {
    local place
    window_geometry "$app_window"
    place=$geometry
    xdotool windowminimize "$app_window"
    wait_until "$manager did not minimise the main window: $(window_state "$app_window")" \
        iconic "$app_window"
    wait_until "the dialog did not go with the main window: $(window_state "$dialog")" \
        not mapped "$dialog"
    wmctrl -i -a "$app_window"
    # Back where it was: openbox moves it there while it shows it again.
    main_back() {
        mapped "$app_window" && active "$app_window" && window_geometry "$app_window" &&
            [ "$geometry" = "$place" ]
    }
    wait_until "$manager did not bring the main window back: $(window_state "$app_window")" main_back
    wait_until "$manager did not bring the dialog back with the main window: $(window_state "$dialog")" \
        mapped "$dialog"
}

failures=()
for row in "${cases[@]}"; do
    read -r manager action <<<"$row"
    echo "== $manager, the dialog $action"
    start_manager "$manager"
    start_program "$program"
    choose_from_file_menu n
    dialog=$(xdo_search --onlyvisible --name '^New canvas$' | head -n 1) ||
        fail "File > New... showed no dialog"
    wait_for_active "$dialog" "File > New... did not make the dialog active ($manager)"
    case $action in
    shaded) shade ;;
    minimized) minimize ;;
    minimized_with_owner) minimize_with_owner ;;
    esac
    choose_from_file_menu n
    # A case that fails leaves the program usable: the next case goes on, and the test fails at
    # the end.
    wait_for back "$dialog" || failures+=("$manager, the dialog $action: New... did not bring it \
back shown, normal and active: $(window_state "$dialog"), active window $(xdotool getactivewindow 2>&1)")
    [ -z "$shots" ] || import -window root "$shots/$manager-$action.png"
    exit_program
done
[ ${#failures[@]} -eq 0 ] || fail "$(printf '\n%s' "${failures[@]}")"
echo "PASS"
