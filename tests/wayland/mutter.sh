# The mutter driver of session_test.sh: GNOME's compositor, headless, with a virtual 1920x1080
# monitor and its XWayland. X11 windows are read and worked through the X server (xprop,
# xdotool). Without GNOME Shell mutter lists no Wayland windows to anyone: there they are read
# through AT-SPI, which tells their titles, sizes and which one has the keyboard, keys come
# through mutter's remote desktop interface, and mutter's own keys activate them in turn.

# start_mutter SCALE: starts mutter with the monitor at that scale.
start_mutter() {
    # No key repeat: each key of the remote desktop is pressed and released by a call of its own,
    # and on a busy machine the release could come later than the repeat delay, so that the
    # program saw a key twice (a second Tab took the keyboard past the wavelength field). Mutter
    # reads the setting through GSettings, here from a file of the session's own.
    as_session sh -c 'mkdir -p "$HOME/.config/glib-2.0/settings" &&
        printf "[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n" \
            >"$HOME/.config/glib-2.0/settings/keyfile"' ||
        fail "the session's settings could not be written"
    in_session env GSETTINGS_BACKEND=keyfile setsid mutter --headless --wayland \
        --virtual-monitor 1920x1080 --wayland-display=mutter-test >"$work/compositor.log" 2>&1 &
    session_groups+=($!)
    # Mutter starts its XWayland at once; its display and key are on its command line.
    local uid
    uid=$(stat -c %u "$runtime")
    xwayland_started() {
        xwayland=$(pgrep -u "$uid" -a Xwayland | grep -- "-auth $runtime/" || true)
        [ -n "$xwayland" ] && [ -S "$runtime/mutter-test" ]
    }
    wait_for xwayland_started ||
        fail "mutter or its XWayland did not start: $(tail -n 5 "$work/compositor.log")"
    WAYLAND_DISPLAY=mutter-test
    DISPLAY=$(awk '{ print $3 }' <<<"$xwayland")
    XAUTHORITY=$(sed -n 's/.* -auth \([^ ]*\).*/\1/p' <<<"$xwayland")
    export WAYLAND_DISPLAY DISPLAY XAUTHORITY
    manager_running() { x_tool xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for manager_running || fail "mutter does not manage its XWayland's windows"
    output_width=$((1920 / $1)) output_height=$((1080 / $1))
    if [ "$1" != 1 ]; then
        # The monitor's configuration, made for this session only (method 1), with the serial
        # of the current state.
        local serial
        serial=$(as_session gdbus call --session -d org.gnome.Mutter.DisplayConfig \
            -o /org/gnome/Mutter/DisplayConfig -m org.gnome.Mutter.DisplayConfig.GetCurrentState |
            sed -n 's/^(uint32 \([0-9]*\),.*/\1/p')
        [ -n "$serial" ] || fail "mutter's display configuration could not be read"
        as_session gdbus call --session -d org.gnome.Mutter.DisplayConfig \
            -o /org/gnome/Mutter/DisplayConfig -m org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig \
            "$serial" 1 "[(0, 0, $1.0, 0, true, [('Meta-0', '1920x1080@60.000', @a{sv} {})])]" \
            "@a{sv} {}" >/dev/null || fail "mutter refused the scale $1"
    fi
    # The remote desktop's keyboard is made before the program starts, so that the program's
    # keyboard starts with its keymap, and no check's keys come while mutter hands it another.
    [ "$way" = xwayland ] || mutter_keys key shift ||
        fail "mutter's remote desktop keyboard did not start"
}

mutter_knows() {
    if [ "$way" = xwayland ]; then
        echo "way place stacking identity urgent minimize"
    else
        echo "size"
    fi
}

# X11: the managed windows bottom to top, as mutter stacks them. Wayland: the program's shown
# windows as the program tells assistive technology, with their sizes at (0, 0).
mutter_windows() {
    if [ "$way" != xwayland ]; then
        program_windows | awk -F'|' '$1 != "popup menu" && $4 ~ /showing/ {
            print $2 "|?|?|0 0 " $3 "|" ($4 ~ /active/ ? "active" : "") "|" $1 ":" $2 }'
        return
    fi
    local stacking active window title class extent state flags
    stacking=$(x_tool xprop -root _NET_CLIENT_LIST_STACKING) || return 1
    active=$(x_tool xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # *//p')
    for window in $(sed -n 's/.*window id # *//p' <<<"$stacking" | tr -d ,); do
        title=$(x_tool xprop -id "$window" _NET_WM_NAME 2>/dev/null | sed -n 's/.* = "\(.*\)"$/\1/p')
        class=$(x_tool xprop -id "$window" WM_CLASS 2>/dev/null | sed -n 's/.*", "\(.*\)"$/\1/p')
        state=$(x_tool xprop -id "$window" _NET_WM_STATE 2>/dev/null) || true
        extent=$(frame_extent "$window") || continue  # gone meanwhile
        read -r left top right bottom <<<"$extent"
        flags=()
        [ "$((window))" != "$((${active:-0}))" ] || flags+=(active)
        [[ $state != *_NET_WM_STATE_DEMANDS_ATTENTION* ]] || flags+=(urgent)
        [[ $state != *_NET_WM_STATE_HIDDEN* ]] || flags+=(minimized)
        echo "$title|$class|x11|$left $top $((right - left)) $((bottom - top))|$(IFS=,; echo "${flags[*]}")|$window"
    done
}

# Wayland windows get their keys through one remote desktop session for the whole session, which
# mutter_keys.py holds open (see there): a line of words to it, and "done" back.
mutter_keys() {
    if [ "$way" = xwayland ]; then
        x11_keys "$@"
        return
    fi
    if [ -z "${remote_keys_pid:-}" ] || ended "$remote_keys_pid"; then
        coproc remote_keys { in_session /usr/bin/python3 "$tools/mutter_keys.py" 2>&1; }
        remote_keys_pid=$remote_keys_PID
        session_pids+=("$remote_keys_pid")
        # The tool waits until mutter takes its keyboard's keys; a Shift then tells whether it
        # ever did (the tool says so instead of "done" if not).
        remote_keys key shift || return 1
    fi
    remote_keys "$@"
}
# Not from a subshell, which has no copy of the coprocess's pipes.
remote_keys() {
    local reply= IFS=$'\t'
    echo "$*" >&"${remote_keys[1]}"
    read -r -t "$wait_seconds" reply <&"${remote_keys[0]}" || true
    [ "$reply" = done ] || { echo "mutter did not take the keys $*: ${reply:-no answer}" >&2; return 1; }
}

# Nothing outside GNOME Shell activates a given Wayland window on mutter, but mutter's own keys
# go through the windows one by one (Alt+Escape), as a user may.
mutter_activate() {
    if [ "$way" = xwayland ]; then
        x_tool xdotool windowactivate "$1"
        return
    fi
    local attempt before now
    active_id() { mutter_windows | awk -F'|' '$5 ~ /active/ { print $6 }'; }
    # Moved on once another window has the keyboard: between two windows the program may tell
    # none active, and a key sent then would cycle once more after the first has landed.
    moved_on() { now=$(active_id) && [ -n "$now" ] && [ "$now" != "$before" ]; }
    some_active() { [ -n "$(active_id)" ]; }
    for attempt in $(mutter_windows | cut -d'|' -f6); do
        # The same from where it starts: a window with the keyboard, if one gets it.
        wait_seconds=5 wait_for some_active || true
        before=$(active_id)
        [ "$before" != "$1" ] || return 0
        mutter_keys key alt+Escape
        wait_for moved_on || break
    done
    [ "$(active_id)" = "$1" ]
}
mutter_minimize() {
    [ "$way" = xwayland ] || { echo "no way to minimize a Wayland window on mutter" >&2; return 1; }
    x_tool xdotool windowminimize "$1"
}
# Only X11 windows, the screen of a rootless X server being its windows.
mutter_shoot() {
    [ "$way" = xwayland ] || return 1
    x_tool import -window root "$runtime/shot.png" && cp "$runtime/shot.png" "$1"
}
