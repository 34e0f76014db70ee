#!/usr/bin/env bash
# Bad wavelengths under a real X server and window manager: one error box, however many ticks
# fail, which leaves the keyboard in the wavelength field. Pasted markup and very long texts
# give the same one box, on the screen, and the window keeps ticking; a pasted line with its
# line break is read, the box goes away and the picture is the frame of that wavelength.
#   error_box_test.sh PROGRAM EXPECTED_FRAME_TOOL
set -euo pipefail
program=$(realpath "$1")
expected_frame=$(realpath "$2")
shell=$(dirname "$0")/../shell
source "$shell/x11.sh"
source "$shell/a11y.sh"
source "$shell/pictures.sh"
source "$shell/program.sh"

start_xvfb
# Without a window manager nothing would give the box the focus in the first place.
start_window_manager
# The phase and the field's text are read through assistive technology.
start_accessibility_bus
# Markup that names a file names one here: a FIFO, which would block whoever opened it.
cd "$work"
mkfifo "$work/f"
start_program "$program"
find_client_area

windows_titled_ondoria() { x_windows --onlyvisible --name '^Ondoria$' | wc -l; }
error_box() { x_windows --onlyvisible --name '^Ondoria$' | grep -vx "$app_window"; }
# Fails unless exactly one error box is shown, on the screen, with the keyboard left in the
# main window.
expect_one_box() {
    local count
    count=$(windows_titled_ondoria)
    [ "$count" -eq 2 ] || fail "$((count - 1)) error boxes ($1)"
    expect_on_screen "$(error_box)" "the error box ($1)"
    [ "$(focused_window)" = "$app_window" ] || fail "the error box took the keyboard ($1)"
}
windows_shown() { [ "$(windows_titled_ondoria)" -eq "$1" ]; }

# Start (8, 520), then a bad text typed into the wavelength field (168, 520).
click_at 50 532
click_at 188 530
xdotool key ctrl+a type x
wait_until "no error box for x" windows_shown 2
expect_one_box "typed x"
# Two more failing ticks: still the one box.
wait_for_ticks 2 "typed x"
expect_one_box "three ticks after x"

# Texts pasted through the X clipboard into the field, as a user would, each once the clipboard
# holds it: xclip serves it from a process of its own.
# The dot keeps a line break at the end, which $(...) would drop.
clipboard_holds() { [ "$(xclip -out -selection clipboard 2>/dev/null && echo .)" = "$1." ]; }
# A line edit holds at most 32767 characters, and a longer paste is cut there.
field_holds() { [ "$(accessible_value text 'Labda: ' 2>/dev/null)" = "${1:0:32767}" ]; }
paste() {
    printf "%s" "$1" | xclip -selection clipboard 2>/dev/null
    wait_until "the clipboard does not hold the text ($2)" clipboard_holds "$1"
    xdotool key ctrl+a ctrl+v
}
texts=('<b>x</b>' '<img src="f">' "$(printf 'x%.0s' {1..10000})" "$(printf 'abc %.0s' {1..12000})")
names=(bold "image from a FIFO" "10,000 characters" "12,000 words")
for i in "${!texts[@]}"; do
    paste "${texts[$i]}" "${names[$i]}"
    wait_until "the field does not show the pasted text (${names[$i]})" field_holds "${texts[$i]}"
    # The tick after the text is in the field reads it.
    wait_for_ticks 1 "${names[$i]}"
    expect_one_box "${names[$i]}"
done

paste $'75\n' "75 and a line break"
wait_until "the box stays after a pasted \"75\\n\"" windows_shown 1
# Stop, and compare the frame shown with the core's for the ticks run.
stop_animation
read_ticks
"$expected_frame" "$ticks" 75 | convert - -crop 120x120+0+0 +repage "$work/expected.png" ||
    fail "no expected frame"
wait_for_picture 120 120 "$work/expected.png" "the picture is not the frame of wavelength 75 after $ticks ticks"

exit_program
echo "PASS"
