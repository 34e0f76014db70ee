#!/usr/bin/env bash
# The real program under a real X server: Start, then Stop, and the frame on screen pixel for
# pixel as the core computes it for the ticks run; then File > Exit with status 0 and nothing on
# standard error.
#   e2e_test.sh PROGRAM EXPECTED_FRAME_TOOL
set -euo pipefail
program=$1
expected_frame=$2
shell=$(dirname "$0")/../shell
source "$shell/x11.sh"
source "$shell/a11y.sh"
source "$shell/pictures.sh"
source "$shell/program.sh"

start_xvfb
# The phase, and so the tick shown, is read through assistive technology.
start_accessibility_bus
start_program "$program"

find_client_area
[ "$window_x,$window_y,$width" = "221,112,523" ] || fail "window at $window_x,$window_y, $width wide"

# Button1 sits at (8, 520), 89 by 25: Start, and once a frame is shown, Stop.
click_at 52 532
wait_for_ticks 1 "after Start"
stop_animation
read_ticks
[ "$ticks" -ge 1 ] || fail "the phase shows $ticks ticks after one came"

# The scroll bars take less than 25 pixels of the 505 by 497 area at (8, 8); the rest shows
# the picture.
"$expected_frame" "$ticks" 50 | convert - -crop 480x470+0+0 +repage "$work/expected.png" ||
    fail "no expected frame"
wait_for_picture 480 470 "$work/expected.png" "the frame on screen is not the core's after $ticks ticks"

exit_program
echo "PASS"
