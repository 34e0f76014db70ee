# The program as assistive technology sees it, through AT-SPI: a private accessibility bus, the
# objects of its windows, what they hold and where they are, and the timer ticks the program has
# run, which the phase it shows tells.
[ -z "${a11y_defined:-}" ] || return 0
a11y_defined=1
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# The AT-SPI readers beside the tests; a test may change directory.
test_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tools" && pwd)
# The readers run as they are, or through the command that a11y_client holds, for a program in
# another user's session (tests/wayland: a11y_client=(as_session)).
a11y_client=()

# start_accessibility_bus: starts a private D-Bus session bus with the accessibility bus on it,
# and has Qt talk to assistive technology. Before the program, which would not start it itself.
start_accessibility_bus() {
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" \
        >"$work/dbus.log" 2>&1 &
    pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
    wait_for test -S "$work/bus" || fail "the session bus did not start: $(cat "$work/dbus.log")"
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null || fail "no accessibility bus: $(cat "$work/dbus.log")"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# accessible_objects: prints the program's objects, one a line:
# role|name|description|names of the objects that label it.
accessible_objects() {
    "${a11y_client[@]}" /usr/bin/python3 "$test_tools/accessible_objects.py" ondoria
}

# accessible_value ROLE NAME: prints what the program's one object with that role and name holds:
# the text of a text field, the description of anything else. Fails when there is no such
# object, or the windows changed under the walk.
accessible_value() {
    "${a11y_client[@]}" /usr/bin/python3 "$test_tools/accessible_objects.py" ondoria "$1" "$2"
}

# accessible_states ROLE NAME: prints the states of that one object, one a line (active,
# showing, focused, ...); fails as accessible_value does.
accessible_states() {
    "${a11y_client[@]}" /usr/bin/python3 "$test_tools/accessible_objects.py" ondoria "$1" "$2" states
}

# accessible_places: prints where the program's objects are, one a line:
# role|name|description|x y width height, in the desktop's scaled pixels.
accessible_places() {
    "${a11y_client[@]}" /usr/bin/python3 "$test_tools/accessible_places.py" ondoria
}

# read_ticks: sets ticks to the number of timer ticks the program has run, from the phase it
# shows (0.02 a tick): on a busy machine the clock cannot tell.
read_ticks() {
    read_phase() { phase=$(accessible_value label Phase 2>/dev/null); }
    wait_until "the phase could not be read" read_phase
    if [ "$phase" = Label1 ]; then
        ticks=0  # the form's text until the first tick
    elif [[ $phase =~ ^[0-9]+(\.[0-9]+)?(e-[0-9]+)?$ ]]; then
        ticks=$(awk -v phase="$phase" 'BEGIN { printf "%d", phase / 0.02 + 0.5 }')
    else
        fail "the phase reads '$phase'"
    fi
}

# wait_for_ticks COUNT WHAT: waits until the program has run COUNT more ticks.
wait_for_ticks() {
    read_ticks
    ticks_wanted=$((ticks + $1))
    ticks_reached() { read_ticks && [ "$ticks" -ge "$ticks_wanted" ]; }
    wait_until "no $1 more ticks came ($2): the window stopped ticking at $ticks" ticks_reached
}
