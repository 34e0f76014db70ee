#!/usr/bin/env bash
# The real program under a window manager, on a small screen at 125 %: the whole window on the
# screen, the windows as assistive technology sees them, the New canvas dialog kept above the
# main window and brought to the keyboard by New..., and closing the main window ending the
# program with status 0.
#   window_manager_test.sh PROGRAM
set -euo pipefail
program=$1
shell=$(dirname "$0")/../shell
source "$shell/x11.sh"
source "$shell/a11y.sh"
source "$shell/program.sh"

# A common laptop screen; at 125 % the window at its designed place would run off the bottom.
start_xvfb 1366x768
export QT_SCALE_FACTOR=1.25
start_window_manager
start_accessibility_bus
start_program "$program"
find_client_area
expect_on_screen "$app_window" "the main window"

choose_from_file_menu n
dialog=$(xdo_search --onlyvisible --name '^New canvas$' | head -n 1) ||
    fail "File > New... showed no dialog"
expect_on_screen "$dialog" "the dialog"
transient_for=$(xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*window id # *//p')
[ "$((transient_for))" = "$((app_window))" ] ||
    fail "the dialog is transient for $transient_for, not for the main window $app_window"

# Every field named through its label; the picture and the phase read-out named.
accessible_objects >"$work/objects"
while IFS= read -r expected; do
    grep -qxF -- "$expected" "$work/objects" ||
        fail "no accessible object '$expected' in: $(cat "$work/objects")"
done <<'END'
text|Labda: ||Labda: 
image|Wave picture|Circular waves in grey, spreading from near the top-left corner|
label|Phase|Label1|Phase:
dialog|New canvas||
text|Width||Width
text|Height:||Height:
END

# A click on the main window's picture, away from the dialog: the window manager keeps the
# dialog above the window it belongs to. The manager raises the window it focuses before it
# names it the active one, so the order is read after that.
wait_for_active "$dialog" "File > New... did not make the dialog active"
click_at 100 100
wait_for_active "$app_window" "the click did not make the main window active"
[ "$(focused_window)" = "$app_window" ] || fail "the click did not focus the main window"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# *//p' | tr -d ' ')
IFS=, read -ra stack <<<"$stacking"
main_level=-1 dialog_level=-1
for i in "${!stack[@]}"; do
    [ "$((stack[i]))" = "$((app_window))" ] && main_level=$i
    [ "$((stack[i]))" = "$((dialog))" ] && dialog_level=$i
done
[ "$dialog_level" -gt "$main_level" ] || fail "the dialog lies below the main window: $stacking"

# New... again: the dialog takes the keyboard.
choose_from_file_menu n
dialog_focused() { [ "$(focused_window)" = "$dialog" ]; }
wait_until "File > New... did not focus the dialog" dialog_focused

# The window manager's close request (Alt+F4 in openbox) is refused. Alt+F4 acts on the window
# the manager holds active. A refused request changes nothing to wait for, so the test waits for
# what comes after it in order: a click on the main window, which the manager handles after the
# key, and whose change of the active window the program handles after the close request. Once
# the program names the main window active, the dialog must still be shown.
wait_for_active "$dialog" "File > New... did not make the dialog active"
active_in_program() { accessible_states "$1" "$2" 2>/dev/null | grep -qx active; }
wait_until "the program never named the dialog the active window" active_in_program dialog "New canvas"
xdotool key alt+F4
click_at 100 100
wait_until "the program never named the main window active after Alt+F4 on the dialog and a click" \
    active_in_program frame Ondoria
mapped "$dialog" || fail "Alt+F4 closed the dialog"

# Closing the main window through the window manager ends the program, the dialog shown.
x_windows --onlyvisible --name '^New canvas$' | grep -qx "$dialog" || fail "the dialog is not shown"
wait_for_active "$app_window" "the click did not make the main window the active one"
xdotool key alt+F4
expect_clean_exit "closing the main window"
echo "PASS"
