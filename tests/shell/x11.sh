# Sourced by the tests that need a real X server: starts Xvfb on a free display, and stops it
# and everything the test started when the test ends, however it ends.

source "$(dirname "${BASH_SOURCE[0]}")/scratch.sh"
# Where this file lies, for the helpers beside it; a test may change directory.
test_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tools" && pwd)

# How long a wait for what a test checks may last before the test fails. Long, since a busy
# machine can take seconds over what takes milliseconds when idle; a passing test never waits it
# out.
wait_seconds=30

# wait_for COMMAND...: runs the command until it succeeds, for at most wait_seconds; the status
# says whether it did.
wait_for() {
    local deadline=$((SECONDS + wait_seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# wait_until MESSAGE COMMAND...: as wait_for, and fails with the message when the command never
# succeeded.
wait_until() {
    local message=$1
    shift
    wait_for "$@" || fail "$message (after $wait_seconds s)"
}

# xdo_search ARGS...: `xdotool search ARGS`, asked again until it prints a window or wait_seconds
# have passed. xdotool dies with an X error (BadWindow) when a window vanishes while it walks the
# tree, as closing menus and xclip's windows do, and that says nothing about the windows sought.
xdo_search() {
    local deadline=$((SECONDS + wait_seconds)) found
    while :; do
        if found=$(timeout $((deadline - SECONDS + 1)) xdotool search "$@" 2>"$work/xdo_search.err") &&
            [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.1
    done
    echo "xdotool search $*: no window after $wait_seconds s $(cat "$work/xdo_search.err")" >&2
    return 1
}

# Starts Xvfb with a screen of the given size (1024x768 unless told) and exports DISPLAY and
# screen_width, screen_height. The server picks a free display number itself.
start_xvfb() {
    local size=${1:-1024x768}
    screen_width=${size%x*}
    screen_height=${size#*x}
    exec 3>"$work/display"
    # -noreset: the server would reset when its last client leaves, and a client connecting
    # meanwhile (openbox right after a probe) would fail to open the display.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    exec 3>&-
    pids+=($!)
    local i
    for i in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(cat "$work/display")"
    # Qt warns on every start when this is missing, as it is for root.
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Starts a window manager, for tests where the manager's part matters (focus on new windows).
start_window_manager() {
    XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    local i
    for i in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "the window manager did not start: $(cat "$work/openbox.log")"
}

# Starts a private D-Bus session bus with the accessibility bus on it, and has Qt talk to
# assistive technology, for tests that read the windows through AT-SPI.
start_accessibility_bus() {
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" \
        >"$work/dbus.log" 2>&1 &
    pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
    local i
    for i in $(seq 100); do
        [ -S "$work/bus" ] && break
        sleep 0.1
    done
    # Started before the program, which would not start it by itself.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null || fail "no accessibility bus: $(cat "$work/dbus.log")"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# The program's windows as assistive technology sees them, one object a line:
# role|name|description|names of the objects that label it.
accessible_objects() {
    /usr/bin/python3 "$test_tools/accessible_objects.py" ondoria
}

# accessible_value ROLE NAME: what the program's one object with that role and name holds for
# assistive technology: the text of a text field, the description of anything else. Fails when
# there is no such object, or the windows changed under the walk.
accessible_value() {
    /usr/bin/python3 "$test_tools/accessible_objects.py" ondoria "$1" "$2"
}

# Sets ticks to the number of timer ticks the program has run, from the phase it shows (0.02 a
# tick) as assistive technology reads it: on a busy machine the clock cannot tell.
read_ticks() {
    local phase
    read_phase() { phase=$(accessible_value label Phase); }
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
    local wanted=$((ticks + $1))
    ticks_reached() { read_ticks && [ "$ticks" -ge "$wanted" ]; }
    wait_until "the window stopped ticking ($2)" ticks_reached
}

# differing A B: sets differing_pixels to the number of pixels in which two pictures differ. A
# picture that cannot be read fails the test rather than count as changed.
differing() {
    local status=0
    differing_pixels=$(compare -metric AE "$1" "$2" null: 2>&1) || status=$?
    [ "$status" -le 1 ] && [[ $differing_pixels =~ ^[0-9.e+]+$ ]] ||
        fail "compare $1 $2: $differing_pixels"
}

# shoot WIDTH HEIGHT X Y FILE: a part of the client area, given in the forms' pixels.
shoot() {
    import -window root -crop "$1x$2+$((client_x + $3))+$((client_y + $4))" +repage "$5" ||
        fail "import could not read the screen"
}

# Prints the screen extent of a window, frame included: left top right bottom (exclusive). A
# window it cannot read fails the test: an extent made up of blanks would read as 0 0 0 0, which
# lies on any screen.
frame_extent() {
    local info properties extents
    info=$(xwininfo -id "$1" 2>&1) || fail "xwininfo -id $1: $info"
    properties=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>&1) || fail "xprop -id $1: $properties"
    if [[ $properties == *'not found.' ]]; then
        extents=0,0,0,0  # no frame, as without a window manager
    else
        extents=$(sed -n 's/.*= *//p' <<<"$properties" | tr -d ' ')
    fi
    local x y w h left right top bottom value
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
    IFS=, read -r left right top bottom <<<"$extents"
    for value in "$x" "$y" "$w" "$h" "$left" "$right" "$top" "$bottom"; do
        [[ $value =~ ^-?[0-9]+$ ]] || fail "no extent of window $1 in: $info $properties"
    done
    echo "$((x - left)) $((y - top)) $((x + w + right)) $((y + h + bottom))"
}

# Waits until the whole window, frame included, lies on the screen, and fails if it never does.
# The program places a window once more after the window manager has framed it, so the first
# place a window is seen at need not be its last.
expect_on_screen() {
    local deadline=$((SECONDS + wait_seconds)) extent left top right bottom
    while :; do
        extent=$(frame_extent "$1") || exit 1
        read -r left top right bottom <<<"$extent"
        [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$screen_width" ] &&
            [ "$bottom" -le "$screen_height" ] && return 0
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "$2 spans ($left, $top) to ($right, $bottom) on a ${screen_width}x$screen_height screen"
        sleep 0.1
    done
}

# Clicks Stop (Button1 at (8, 520), 89 by 25) and waits until the animation has stopped, which
# the button tells by reading Start again.
stop_animation() {
    click_at 52 532
    button_reads_start() { accessible_value "push button" Start >/dev/null 2>&1; }
    wait_until "Stop did not stop the animation" button_reads_start
}

# wait_for_picture WIDTH HEIGHT EXPECTED WHAT: waits until the top-left part of the picture, at
# (8, 8) in the client area, is the expected one; it is drawn some time after the tick that made
# it.
wait_for_picture() {
    local deadline=$((SECONDS + wait_seconds))
    while :; do
        shoot "$1" "$2" 8 8 "$work/shown.png"
        differing "$work/shown.png" "$3"
        [ "$differing_pixels" = 0 ] && return 0
        [ "$SECONDS" -lt "$deadline" ] || fail "$4: $differing_pixels pixels differ"
        sleep 0.1
    done
}

# Sets client_x and client_y to the screen position of the program's client area, below its
# menu bar, and menu_height to the bar's height.
find_client_area() {
    local info
    info=$(xwininfo -id "$app_window" 2>&1) || fail "xwininfo -id $app_window: $info"
    local x y height value
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/.*Width: *//p' <<<"$info")
    height=$(sed -n 's/.*Height: *//p' <<<"$info")
    for value in "$x" "$y" "$width" "$height"; do
        [[ $value =~ ^-?[0-9]+$ ]] || fail "no geometry of the main window in: $info"
    done
    window_x=$x
    window_y=$y
    menu_height=$((height - $(scaled 555)))
    [ "$menu_height" -gt 0 ] || fail "no menu bar above the 555 pixels of the client area"
    client_x=$x
    client_y=$((y + menu_height))
}

# A length in the forms' pixels as screen pixels, at the scale the program runs with.
scaled() { awk -v n="$1" -v s="${QT_SCALE_FACTOR:-1}" 'BEGIN { printf "%d", n * s + 0.5 }'; }

# Clicks at a point of the client area given in the forms' pixels.
click_at() {
    xdotool mousemove $((client_x + $(scaled "$1"))) $((client_y + $(scaled "$2"))) click 1
}

# Starts the program given as $1 in the background; sets app_pid and app_window.
start_program() {
    "$1" >"$work/app.out" 2>"$work/app.err" &
    app_pid=$!
    pids+=($app_pid)
    app_window=$(xdo_search --sync --onlyvisible --name '^Ondoria$' | head -n 1 || true)
    [ -n "$app_window" ] || fail "no window titled Ondoria appeared; the program \
$(kill -0 "$app_pid" 2>/dev/null && echo "still runs" || echo "has ended"): $(cat "$work/app.err")
$(cat "$work/openbox.log" 2>/dev/null)"
}

# Succeeds when the program shows a menu: a window of its own that the window manager does not
# manage. Qt names a menu shown a second time a normal window, not a drop-down menu.
menu_shown() {
    local window
    for window in $(xdo_search --onlyvisible --pid "$app_pid"); do
        xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}

# Opens the File menu and chooses the item with the given mnemonic, once the menu is shown: a
# key sent sooner lands in the wavelength field.
choose_from_file_menu() {
    find_client_area
    xdotool mousemove $((client_x + $(scaled 12))) $((client_y - menu_height / 2)) click 1
    wait_until "the File menu did not open" menu_shown
    xdotool key "$1"
}

# Prints the window with the keyboard focus, asked again while xdotool dies of a window that
# vanished under it.
focused_window() {
    local window
    read_focus() { window=$(xdotool getwindowfocus 2>/dev/null); }
    wait_until "xdotool getwindowfocus kept failing" read_focus
    echo "$window"
}

# wait_for_active WINDOW WHAT: waits until the window manager has made the window the active
# one, which is the window its keys (Alt+F4) act on.
wait_for_active() {
    is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
    wait_until "$2" is_active "$1"
}

# Waits for the program to end; sets app_status.
wait_for_program_end() {
    program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
    wait_until "the program still runs after $1" program_ended
    app_status=0
    wait "$app_pid" || app_status=$?
}

# Chooses File > Exit by mouse and keyboard, then waits for the program; sets app_status.
exit_program() {
    choose_from_file_menu x
    wait_for_program_end "File > Exit"
}

# Fails unless the program ended with status 0 and wrote nothing to standard error.
expect_clean_exit() {
    [ "$app_status" -eq 0 ] || fail "exit status $app_status"
    if [ -s "$work/app.err" ]; then
        cat "$work/app.err" >&2
        fail "the program wrote to standard error"
    fi
}
