#!/usr/bin/env bash
# The Windows program under Wine, on a real X server with a window manager, through one session of
# what the Linux window tests check: the start state; Start, and the first two frames on the screen
# pixel for pixel as the core built for Linux computes them; a bad wavelength, at which the phase
# goes on, the picture stays and one error box shows; the wavelength put right, at which the box
# goes and the picture is that wavelength's frame; Stop; New... and Cancel; and File > Exit with
# status 0.
#   e2e_test.sh PROGRAM.EXE EXPECTED_FRAME_TOOL
set -euo pipefail
program=$(realpath "$1")
expected_frame=$(realpath "$2")
source "$(dirname "$0")/wine.sh"

# Parts of the main window, in the forms' pixels (width, height, x, y): the part of the picture
# area that shows the picture (the scroll bars take less than 25 of its 505 by 497 pixels), the
# phase read-out with room for its widest text, and the caption of the Start/Stop button (89 by
# 25 at (8, 520)) inside the frame and the focus rectangle, which a click leaves behind.
picture=(480 470 8 8)
phase_label=(250 17 264 520)
button=(79 15 13 525)

start_xvfb
start_window_manager
start_wine
start_wine_program "$program"
find_client_area
[ "$width" = 523 ] || fail "the client area is $width pixels wide, not the forms' 523"

windows_titled_ondoria() { xdo_search --onlyvisible --name '^Ondoria$' | wc -l; }
error_box() { xdo_search --onlyvisible --name '^Ondoria$' | grep -vx "$app_window"; }
boxes_shown() { [ "$(windows_titled_ondoria)" -eq $(($1 + 1)) ]; }

# The start state: no picture yet, so the area shows nothing but the form's own colour (taken
# beside the button row), once the window is drawn at all; the button as the form has it, kept
# to compare with later.
# Prints the colours of a raw picture, one a line.
colours() { convert -size "$1x$2" -depth 8 "rgb:$3" -unique-colors -depth 8 txt:- | sed 1d |
    awk '{ print $3 }'; }
blank_picture_area() {
    grab "${picture[@]}" "$work/blank.rgb"
    grab 1 1 4 512 "$work/face.rgb"
    [ "$(colours "${picture[0]}" "${picture[1]}" "$work/blank.rgb")" = "$(colours 1 1 "$work/face.rgb")" ]
}
wait_until "the picture area does not show the form's colour alone before Start" blank_picture_area
grab "${button[@]}" "$work/start-button.rgb"
[ "$(windows_titled_ondoria)" -eq 1 ] || fail "more than the main window shown at the start"

# picture_tick WAVELENGTH FIRST LAST FILE [HEIGHT]: prints the tick, from FIRST to LAST, whose
# frame at that wavelength the picture in FILE (the top HEIGHT rows of the part compared) is;
# nothing when it is none of them.
picture_tick() {
    local tick
    for tick in $(seq "$2" "$3"); do
        expected_picture "$tick" "$1" "${picture[0]}" "${5:-${picture[1]}}" "$work/candidate.rgb"
        cmp -s "$4" "$work/candidate.rgb" && { echo "$tick"; return 0; }
    done
}

# Start. Each tick shows the next frame for 1.5 s. The screen is read until the second frame is
# seen; the first must come before it, and every picture read on the way is the blank area or one
# of the two. A picture read in the middle of being drawn is read again: only one that stays
# counts as wrong.
expected_picture 1 50 "${picture[0]}" "${picture[1]}" "$work/frame-1.rgb"
expected_picture 2 50 "${picture[0]}" "${picture[1]}" "$work/frame-2.rgb"
click_at 52 532
xdotool mousemove 0 0
seen_first=
unknown=
deadline=$((SECONDS + wait_seconds))
while :; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the first two frames did not come after Start"
    grab "${picture[@]}" "$work/shown.rgb"
    if cmp -s "$work/shown.rgb" "$work/frame-1.rgb"; then
        seen_first=1
    elif cmp -s "$work/shown.rgb" "$work/frame-2.rgb"; then
        [ -n "$seen_first" ] || fail "the second frame came without the first being shown"
        break
    elif ! cmp -s "$work/shown.rgb" "$work/blank.rgb"; then
        if [ -n "$unknown" ] && cmp -s "$work/shown.rgb" "$work/unknown.rgb"; then
            fail "after Start the picture is neither of the first two frames at wavelength 50:" \
                "$(pixels_apart "${picture[0]}" "${picture[1]}" "$work/shown.rgb" "$work/frame-1.rgb")" \
                "pixels differ from the first," \
                "$(pixels_apart "${picture[0]}" "${picture[1]}" "$work/shown.rgb" "$work/frame-2.rgb")" \
                "from the second"
        fi
        unknown=1
        cp "$work/shown.rgb" "$work/unknown.rgb"
        continue
    fi
    unknown=
done
grab "${button[@]}" "$work/stop-button.rgb"
cmp -s "$work/stop-button.rgb" "$work/start-button.rgb" &&
    fail "the button looks the same while the animation runs as before Start"

# A bad wavelength typed into the field (168, 520): one error box, on the screen, at the next tick.
click_at 188 530
xdotool key ctrl+a type x
wait_until "no error box for the wavelength x" boxes_shown 1
box=$(error_box)
expect_on_screen "$box" "the error box"
# The picture stays the last good frame, at tick 2 or a later one should the machine be slow. The
# box lies over the window, so only the rows of the picture above it are compared.
read -r _ box_top _ < <(frame_extent "$box")
kept=(${picture[0]} $((box_top - client_y - picture[3])) ${picture[2]} ${picture[3]})
[ "${kept[1]}" -le "${picture[1]}" ] || kept[1]=${picture[1]}
[ "${kept[1]}" -ge 20 ] || fail "the error box covers the picture (its top at $box_top)"
grab "${kept[@]}" "$work/kept.rgb"
kept_tick=$(picture_tick 50 2 $((2 + wait_seconds)) "$work/kept.rgb" "${kept[1]}")
[ -n "$kept_tick" ] ||
    fail "with the error box shown the picture (top ${kept[1]} rows) is no frame of wavelength 50"
# Two more failing ticks: the phase read-out changes at each, the picture does not, and the box
# stays the only one.
grab "${phase_label[@]}" "$work/phase.rgb"
changes=0
deadline=$((SECONDS + wait_seconds))
while [ "$changes" -lt 2 ]; do
    grab "${phase_label[@]}" "$work/phase-now.rgb"
    if ! cmp -s "$work/phase-now.rgb" "$work/phase.rgb"; then
        changes=$((changes + 1))
        mv "$work/phase-now.rgb" "$work/phase.rgb"
    fi
    grab "${kept[@]}" "$work/shown.rgb"
    cmp -s "$work/shown.rgb" "$work/kept.rgb" ||
        fail "the picture changed at the bad wavelength, after $changes more ticks"
    boxes_shown 1 || fail "$(($(windows_titled_ondoria) - 1)) error boxes after $changes more ticks"
    [ "$SECONDS" -lt "$deadline" ] || fail "the phase did not go on at the bad wavelength"
done

# The wavelength put right, typed without a click: the field kept the keyboard while the box
# came. The box goes at the next tick, which shows the frame of wavelength 75.
xdotool key ctrl+a type 75
wait_until "the error box stayed after the wavelength 75 was typed" boxes_shown 0

# Stop: the button reads Start again, and the picture stays the frame of wavelength 75 for the
# ticks run, which are at least the good ones and the failed ones counted.
click_at 52 532
# The pointer off the button, which shows where it is.
xdotool mousemove 0 0
button_reads_start() {
    grab "${button[@]}" "$work/button.rgb"
    cmp -s "$work/button.rgb" "$work/start-button.rgb"
}
wait_until "Stop did not turn the button back to Start" button_reads_start
grab "${picture[@]}" "$work/stopped.rgb"
least=$((kept_tick + 1 + changes + 1))
stopped_tick=$(picture_tick 75 "$least" $((least + wait_seconds)) "$work/stopped.rgb")
if [ -z "$stopped_tick" ]; then
    expected_picture "$least" 75 "${picture[0]}" "${picture[1]}" "$work/least.rgb"
    fail "after Stop the picture is no frame of wavelength 75 from tick $least on" \
        "($(pixels_apart "${picture[0]}" "${picture[1]}" "$work/stopped.rgb" "$work/least.rgb")" \
        "pixels differ from the frame at tick $least)"
fi
echo "Stopped at tick $stopped_tick (the first frames at 1 and 2, the bad wavelength from $kept_tick)"

# File > New... shows the dialog; Cancel (96, 88, 65 by 25 in it) hides it, and the main window
# and its picture stay as they were.
choose_from_file_menu n
dialog=$(xdo_search --sync --onlyvisible --name '^New canvas$' | head -n 1) ||
    fail "File > New... showed no dialog"
read -r dialog_x dialog_y < <(xwininfo -id "$dialog" |
    sed -n 's/.*Absolute upper-left [XY]: *//p' | paste -s -d ' ')
xdotool mousemove $((dialog_x + 128)) $((dialog_y + 100)) click 1
dialog_gone() { ! xwininfo -id "$dialog" 2>/dev/null | grep -q 'Map State: IsViewable'; }
wait_until "Cancel did not close the New canvas dialog" dialog_gone
kill -0 "$app_pid" 2>/dev/null || fail "the program ended at Cancel"
grab "${picture[@]}" "$work/shown.rgb"
cmp -s "$work/shown.rgb" "$work/stopped.rgb" || fail "the picture changed at New... and Cancel"

# File > Exit ends the program with status 0. The time it takes is printed, not judged: the
# machine may be busy.
exit_started=$EPOCHREALTIME
exit_program
exit_seconds=$(awk -v a="$exit_started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
[ "$app_status" -eq 0 ] || fail "exit status $app_status after File > Exit"
echo "File > Exit ended the program with status 0 in $exit_seconds s"
echo "PASS"
