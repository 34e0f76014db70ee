#!/usr/bin/env bash
# The real program on a desktop with a panel that reserves space at the bottom of the screen, at
# the scale the desktop sets: the main window and the New canvas dialog, frames included, lie in
# the work area that the window manager reports, and the Start button, clicked where assistive
# technology says it is, starts the animation.
#   panel_test.sh PROGRAM SCREEN SCALE PANEL_HEIGHT     e.g. panel_test.sh ondoria 1920x1080 2 36
set -euo pipefail
program=$1
scale=$3
panel_height=$4
shell=$(dirname "$0")/../shell
source "$shell/x11.sh"
source "$shell/a11y.sh"
source "$shell/program.sh"

start_xvfb "$2"
# A desktop's scale reaches Qt on X11 as the X resource Xft.dpi (GNOME, Plasma and Xfce set it).
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER \
    "Xft.dpi:	$(awk -v s="$scale" 'BEGIN { print int(96 * s + 0.5) }')"
start_window_manager

# A bottom panel as wide as the screen that keeps windows off its strip.
cat >"$work/tint2rc" <<END
panel_items = T
panel_position = bottom center horizontal
panel_size = 100% $panel_height
panel_layer = top
strut_policy = follow_size
autohide = 0
END
tint2 -c "$work/tint2rc" >"$work/tint2.log" 2>&1 &
pids+=($!)

# The work area as left top right bottom (exclusive), in screen pixels.
work_area() {
    local x y w h
    IFS=', ' read -r x y w h _ < <(xprop -root _NET_WORKAREA | sed -n 's/.*= *//p')
    echo "$x $y $((x + w)) $((y + h))"
}
panel_reserved() { [ "$(work_area)" = "0 0 $screen_width $((screen_height - panel_height))" ]; }
wait_for panel_reserved || fail "the panel reserved no space: work area $(work_area); $(cat "$work/tint2.log")"
read -r area_left area_top area_right area_bottom <<<"$(work_area)"

# True when the rectangle left top right bottom lies in the work area.
in_work_area() {
    [ "$1" -ge "$area_left" ] && [ "$2" -ge "$area_top" ] && [ "$3" -le "$area_right" ] &&
        [ "$4" -le "$area_bottom" ]
}
window_in_work_area() {
    # shellcheck disable=SC2046
    in_work_area $(frame_extent "$1")
}

start_accessibility_bus
start_program "$program"
wait_for window_in_work_area "$app_window" ||
    fail "the main window spans $(frame_extent "$app_window") outside the work area $(work_area)"

# Assistive technology gives places in the desktop's scaled pixels, as the desktop's own toolkits
# do; the pointer moves in screen pixels.
places() { accessible_places 2>/dev/null || true; }
# Prints the screen rectangle, left top right bottom, of the object with the given role and name.
place_of() {
    local x y w h
    read -r x y w h < <(places | awk -F'|' -v role="$1" -v name="$2" \
        '$1 == role && $2 == name { print $4; exit }')
    [ -n "${h:-}" ] || return 1
    awk -v s="$scale" -v x="$x" -v y="$y" -v w="$w" -v h="$h" \
        'BEGIN { printf "%d %d %d %d\n", x * s, y * s, (x + w) * s, (y + h) * s }'
}
# Clicks the middle of the object with the given role and name.
click_on() {
    local left top right bottom
    read -r left top right bottom <<<"$(place_of "$1" "$2")"
    xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
}

start_found() { place_of "push button" Start >/dev/null; }
wait_for start_found || fail "no Start button on the accessibility bus: $(places)"
# The row below the picture whole on the work area, not only the window.
for object in "push button|Start" "label|Labda: " "text|Labda: " "label|Phase:" "menu item|File"; do
    place=$(place_of "${object%%|*}" "${object#*|}") || fail "no '$object' in: $(places)"
    # shellcheck disable=SC2086
    in_work_area $place || fail "'$object' at $place lies outside the work area $(work_area)"
done

click_on "push button" Start
stop_shown() { places | grep -q '^push button|Stop|'; }
wait_for stop_shown || fail "the click at Start did not start the animation: $(places)"
# The first frame comes 1.5 s after Start, and the phase read-out moves on with it.
frame_shown() { places | grep -q '^label|Phase|0\.0199999995529652|'; }
wait_for frame_shown || fail "no frame came after Start: $(places)"

choose_from_file_menu n
dialog=$(xdo_search --onlyvisible --name '^New canvas$' | head -n 1) ||
    fail "File > New... showed no dialog"
wait_for window_in_work_area "$dialog" ||
    fail "the dialog spans $(frame_extent "$dialog") outside the work area $(work_area)"
echo "PASS"
