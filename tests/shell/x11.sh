# The X server and its windows: Xvfb on a free display, a window manager, finding windows and
# where they are, and the pointer and keys through xdotool. It is also the program's display
# kind x11 for program.sh: how to start it there and how to work its File menu.
[ -z "${x11_defined:-}" ] || return 0
x11_defined=1
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

display_kind=x11

# The X clients below run as they are, or through the command that x_client holds, for a display
# that belongs to another user's session (the XWayland of tests/wayland: x_client=(as_session)).
x_client=()
x_tool() { "${x_client[@]}" "$@"; }

# start_xvfb [SIZE]: starts Xvfb with a screen of the given size (1024x768 unless told) on a free
# display, which the server picks itself, and exports DISPLAY; sets screen_width, screen_height.
start_xvfb() {
    local size=${1:-1024x768}
    screen_width=${size%x*}
    screen_height=${size#*x}
    exec 3>"$work/display"
    # -noreset: the server would reset when its last client leaves, and a client connecting
    # meanwhile (openbox right after a probe) would fail to open the display. -r: no key repeat,
    # which would repeat a test key whose release a busy machine sent late.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset -r >"$work/xvfb.log" 2>&1 &
    exec 3>&-
    pids+=($!)
    wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(cat "$work/display")"
    # Qt warns on every start when this is missing, as it is for root.
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# start_window_manager: starts openbox, for tests where the manager's part matters (focus on new
# windows, frames, Alt+F4), and returns once it manages the screen.
start_window_manager() {
    XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for manager_running || fail "the window manager did not start: $(cat "$work/openbox.log")"
}

# x_windows ARG...: prints the windows that `xdotool search ARG...` finds now, none or more.
# xdotool dies with an X error (BadWindow) when a window vanishes while it walks the tree, as
# closing menus and xclip's windows do, which says nothing about the windows sought: it is asked
# again then. Fails (status 1) when it never gets through.
x_windows() {
    x_search_once() {
        x_found=$(x_tool timeout "$wait_seconds" xdotool search "$@" 2>"$work/xdotool.err") ||
            [ ! -s "$work/xdotool.err" ]
    }
    wait_for x_search_once "$@" || {
        echo "xdotool search $* kept failing: $(cat "$work/xdotool.err")" >&2
        return 1
    }
    [ -z "$x_found" ] || echo "$x_found"
}

# xdo_search ARG...: prints the windows that `xdotool search ARG...` finds, once it finds one.
# Fails (status 1) when none came within the wait, saying so on standard error.
xdo_search() {
    x_search_some() { x_windows "$@" >"$work/xdo_search.out" && [ -s "$work/xdo_search.out" ]; }
    wait_for x_search_some "$@" || {
        echo "no window for xdotool search $* (waited $wait_seconds s)" >&2
        return 1
    }
    cat "$work/xdo_search.out"
}

# mapped WINDOW: succeeds while the window is shown (mapped, and its parents too).
mapped() { x_tool xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# window_geometry WINDOW: sets geometry to the window's screen position and size, x y width
# height; fails the test when the window cannot be read.
window_geometry() {
    local info x y w h value
    info=$(x_tool xwininfo -id "$1" 2>&1) || fail "xwininfo -id $1: $info"
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
    for value in "$x" "$y" "$w" "$h"; do
        [[ $value =~ ^-?[0-9]+$ ]] || fail "no geometry of window $1 in: $info"
    done
    geometry="$x $y $w $h"
}

# frame_extent WINDOW: prints the screen extent of a window, frame included: left top right
# bottom (exclusive). A window it cannot read fails (status 1): an extent made up of blanks would
# read as 0 0 0 0, which lies on any screen.
frame_extent() {
    local properties extents x y w h left right top bottom value
    (window_geometry "$1" && echo "$geometry") >"$work/geometry" || return 1
    read -r x y w h <"$work/geometry"
    properties=$(x_tool xprop -id "$1" _NET_FRAME_EXTENTS 2>&1) ||
        { echo "xprop -id $1: $properties" >&2; return 1; }
    if [[ $properties == *'not found.' ]]; then
        extents=0,0,0,0  # no frame, as without a window manager
    else
        extents=$(sed -n 's/.*= *//p' <<<"$properties" | tr -d ' ')
    fi
    IFS=, read -r left right top bottom <<<"$extents"
    for value in "$left" "$right" "$top" "$bottom"; do
        [[ $value =~ ^[0-9]+$ ]] || { echo "no frame extents of window $1 in: $properties" >&2; return 1; }
    done
    echo "$((x - left)) $((y - top)) $((x + w + right)) $((y + h + bottom))"
}

# expect_on_screen WINDOW WHAT: waits until the whole window, frame included, lies on the screen,
# and fails if it never does. The program places a window once more after the window manager
# has framed it, so the first place a window is seen at need not be its last.
expect_on_screen() {
    on_screen() {
        on_screen_extent=$(frame_extent "$1") || exit 1
        local left top right bottom
        read -r left top right bottom <<<"$on_screen_extent"
        [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$screen_width" ] &&
            [ "$bottom" -le "$screen_height" ]
    }
    wait_for on_screen "$1" ||
        fail "$2 spans $on_screen_extent (left top right bottom) on a ${screen_width}x$screen_height screen"
}

# A length in the forms' pixels as screen pixels, at the scale the program runs with.
scaled() { awk -v n="$1" -v s="${QT_SCALE_FACTOR:-1}" 'BEGIN { printf "%d", n * s + 0.5 }'; }

# find_client_area: sets window_x, window_y and width to the program's main window's place and
# width, client_x and client_y to the screen position of its client area, below the menu bar,
# and menu_height to the bar's height.
find_client_area() {
    local height
    window_geometry "$app_window"
    read -r window_x window_y width height <<<"$geometry"
    menu_height=$((height - $(scaled 555)))
    [ "$menu_height" -gt 0 ] || fail "no menu bar above the 555 pixels of the client area"
    client_x=$window_x
    client_y=$((window_y + menu_height))
}

# click_at X Y: clicks at a point of the client area given in the forms' pixels.
click_at() {
    x_tool xdotool mousemove $((client_x + $(scaled "$1"))) $((client_y + $(scaled "$2"))) click 1
}

# focused_window: prints the window with the keyboard focus.
focused_window() {
    read_focus() { focus=$(x_tool xdotool getwindowfocus 2>/dev/null); }
    wait_for read_focus || { echo "xdotool getwindowfocus kept failing" >&2; return 1; }
    echo "$focus"
}

# wait_for_active WINDOW WHAT: waits until the window manager has made the window the active
# one, which is the window its keys (Alt+F4) act on; fails with WHAT when it never does.
wait_for_active() {
    is_active() { [ "$(x_tool xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
    wait_until "$2" is_active "$1"
}

# The program on this display (see program.sh).

launch_x11() { exec env "$@"; }

main_window_x11() { xdo_search --onlyvisible --name '^Ondoria$' | head -n 1; }

# The File menu's item is the menu bar's first, at the top-left corner of the main window: a
# point a few pixels into it, at any scale, and whether the picture area gave up height or not.
open_file_menu_x11() {
    local x y _
    window_geometry "$app_window"
    read -r x y _ <<<"$geometry"
    x_tool xdotool mousemove $((x + $(scaled 12))) $((y + $(scaled 8))) click 1
}

# The menu is a window of the program's own that the window manager does not manage. Qt names a
# menu shown a second time a normal window, not a drop-down menu, so the type says nothing.
file_menu_shown_x11() {
    local window
    for window in $(x_windows --onlyvisible --pid "$app_pid"); do
        x_tool xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}

menu_key_x11() { x_tool xdotool key "$1"; }
