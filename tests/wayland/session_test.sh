#!/usr/bin/env bash
# The real program in headless Wayland sessions: sway, mutter (GNOME's compositor) and KWin
# (Plasma's), natively and through XWayland. Each case of the table below starts its compositor
# and uses the program once, going through the checks in order; a case may then start and end
# the program many times on a busy machine, some with the display's teardown made to hang.
# Each compositor has a driver beside this file (sway.sh, mutter.sh, kwin.sh) that starts it and
# tells the windows, sends keys, activates, closes and shoots; the checks use nothing else.
#   session_test.sh COMPOSITOR PROGRAM TOOLS [WAY]
# TOOLS is the folder of the test tools built with the program (fake_input, keep_loaded,
# hang_teardown); WAY runs only the cases of that way (native, xwayland). With
# ONDORIA_SCREENSHOTS set to a folder, the pictures taken along the checks are copied there.
set -euo pipefail
compositor=$1
program=$(realpath "$2")
built=$(realpath "$3")
only_way=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../shell/wayland.sh"
source "$here/../shell/x11.sh"
source "$here/../shell/a11y.sh"
source "$here/../shell/program.sh"
source "$here/$compositor.sh"

# One case a line: the compositor; the way the program's window is to come (native: Wayland,
# as the program chooses it there or as a user forces it; xwayland: X11 through the
# compositor's XWayland); the output's scale; how many starts and exits under load follow; and
# the environment the program starts in, as the desktop's session sets it (in a Wayland session
# both displays are named; the last case stands for Plasma's X11 session, KWin managing X11
# windows, where no Wayland display is named).
cases=(
    "sway   native   2 30 XDG_SESSION_TYPE=wayland"
    "sway   xwayland 2 0  XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=xcb"
    "mutter xwayland 1 0  XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland"
    "mutter native   2 0  XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland"
    "kwin   native   2 10 XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland"
    "kwin   xwayland 2 0  XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=xcb"
    "kwin   xwayland 2 0  XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=x11 WAYLAND_DISPLAY= QT_QPA_PLATFORM=xcb"
)

# The checks each case goes through, in this order, on one run of the program: each starts
# where the one before left the program. A check that the compositor gives no way to observe
# on a case says so and passes over it.
checks=(
    came_its_way
    desktop_identity
    within_output
    one_error_box
    keyboard_stays_in_field
    dialog_above_main
    dialog_asked_forward
    new_restores_dialog
    box_above_dialog
    file_exit
)

# The session's user reads the programs from copies, as it may not read the checkout.
session_copy "$program" "$built"/{fake_input,lib{keep_loaded,checked_exit,hang_teardown}.so} \
    "$here"/../tools/{kwin.py,mutter_keys.py,tool_server.py} \
    "$here"/../tools/accessible_{objects,places,windows}.py
program=$work/bin/$(basename "$program")
tools=$work/bin
test_tools=$tools
# The X clients and the AT-SPI readers of the toolkit work in the session.
x_client=(as_session)
a11y_client=(as_session)
mkdir -m 777 "$work/shots"

failures=()
# fault MESSAGE: a fault that leaves the session usable; the test goes on, and fails at the end.
fault() {
    echo "FAULT: $case_name: $*" >&2
    failures+=("$case_name: $*")
}
# shoot NAME: the screen now, kept for whoever reads a failure, where the compositor can.
shoot() { "${compositor}_shoot" "$work/shots/$case_name-$1.png" 2>/dev/null || true; }

# The program's windows, one a line, bottom to top where the compositor tells the stacking:
#   title|app id or X11 class|wayland or x11|x y width height|flags|id
# in the output's logical pixels, the frame included; the flags are active (has the keyboard),
# urgent and minimized. What the compositor does not tell is "?".
# A list that could not be read says so, and reads as no windows: the waits ask again.
windows() { "${compositor}_windows" || echo "the windows could not be read" >&2; }
titled() { windows | awk -F'|' -v title="$1" '$1 == title'; }
count_titled() { titled "$1" | wc -l; }
# knows WHAT: succeeds when the compositor tells that of the windows of this case: way, place,
# size, stacking, identity, urgent, minimize.
knows() { [[ " $("${compositor}_knows") " == *" $1 "* ]]; }
# with_flag TITLE FLAG...: succeeds when a window with the title has one of the flags.
with_flag() {
    local title=$1 flag
    shift
    for flag in "$@"; do
        titled "$title" | cut -d'|' -f5 | tr , '\n' | grep -qx "$flag" && return 0
    done
    return 1
}
main_window() { windows | awk -F'|' -v id="$app_window" '$6 == id'; }
# The program's windows and menus as it tells assistive technology: role|name|size|states.
program_windows() { ask accessibility ondoria 2>/dev/null; }
# The messages the program shows inside its windows: role|name|size|states|window.
program_messages() { ask accessibility ondoria messages 2>/dev/null; }

# The message about a bad wavelength. In a Wayland session, where a compositor may give every
# new window the keyboard (sway does, to X11 windows too), it is shown inside the main window,
# the only window titled Ondoria, natively and through XWayland alike; in an X11 session it is a
# box of its own beside the main window, titled Ondoria as well. messages_shown counts both
# kinds: boxes titled Ondoria beside the main window, and messages (alerts, dialogs) shown
# inside it, which assistive technology names by their text.
messages_shown() {
    local inside=0
    [ "$message_inside" != 1 ] ||
        inside=$(program_messages | awk -F'|' '$4 ~ /showing/ && $5 == "Ondoria"' | wc -l)
    echo $(($(count_titled Ondoria) - 1 + inside))
}
message_up() {
    [ "$(messages_shown)" -eq 1 ] || return 1
    [ "$message_inside" != 1 ] || [ "$(count_titled Ondoria)" -eq 1 ]
}
some_message() { [ "$(messages_shown)" -ge 1 ]; }
no_message() { [ "$(messages_shown)" -eq 0 ]; }
# What the program shows, for a failure's message.
program_state() {
    echo "windows: $(windows | cut -d'|' -f1,5 | tr '\n' ';') messages: $(program_messages | tr '\n' ';')"
}
field_reads() { [ "$(accessible_value text 'Labda: ' 2>/dev/null)" = "$1" ]; }
field_text() { accessible_value text 'Labda: ' 2>&1; }
# set_field TEXT: puts the text into the wavelength field as assistive technology may, leaving
# the keyboard where it is.
set_field() {
    "${a11y_client[@]}" /usr/bin/python3 "$test_tools/accessible_objects.py" ondoria text 'Labda: ' \
        set "$1"
}
# The main window has the keyboard when the compositor gave it to it and, on X11, the program
# agrees: there the program may hold another of its windows to be active after asking for it,
# while the compositor kept the keyboard where it was.
main_is_active() {
    main_window | cut -d'|' -f5 | tr , '\n' | grep -qx active || return 1
    [ "$way" = xwayland ] || return 0
    program_windows | awk -F'|' '$1 == "frame" && $2 == "Ondoria" && $4 ~ /active/ { found = 1 }
        END { exit !found }'
}
# Another of the program's windows has the keyboard.
another_window_active() {
    windows | awk -F'|' -v id="$app_window" '$6 != id && $5 ~ /active/ { found = 1 } END { exit !found }'
}
keys() { "${compositor}_keys" "$@"; }
# x11_keys key COMBINATION... | type TEXT...: the same words for an X11 window, through the X
# server's test keys. xdotool's type takes all the words after it as text, so each run of words
# goes to an xdotool of its own.
x11_keys() {
    local words=()
    while [ $# -gt 0 ]; do
        words=("$1")
        shift
        while [ $# -gt 0 ] && [ "$1" != key ] && [ "$1" != type ]; do
            words+=("$1")
            shift
        done
        x_tool xdotool "${words[@]}"
    done
}

# activate_main: gives the main window the keyboard, as a user's click would, and waits until
# it has it.
activate_main() {
    main_is_active && return 0
    # Where the compositor already gave it the keyboard and the program holds another window
    # active, that window is activated first, as a user would click it and then the main one.
    local other
    other=$(windows | awk -F'|' -v id="$app_window" '$6 == id && $5 ~ /active/ { given = 1 }
        $6 != id { other = $6 } END { if (given) print other }')
    [ -z "$other" ] || "${compositor}_activate" "$other" || true
    "${compositor}_activate" "$app_window" || fail "the main window could not be activated"
    wait_for main_is_active || fail "the main window did not get the keyboard: the compositor has \
$(windows | cut -d'|' -f1,5 | tr '\n' ';') and the program $(program_windows | tr '\n' ';')"
}

# The program on these displays, for program.sh: the same on every compositor, with what
# differs in the drivers. The File menu is shown when assistive technology sees it shown.
display_kind=wayland
launch_wayland() { in_session "$@"; }
main_window_wayland() {
    some_window() { [ "$(count_titled Ondoria)" -ge 1 ]; }
    wait_for some_window || return 1
    titled Ondoria | head -n 1 | cut -d'|' -f6
}
# Alt+F opens it once the main window has the keyboard. The program asks the compositor to bring
# forward each window it shows or focuses, and the answer can come after the test gave the main
# window the keyboard: mutter then gives it back to the window that asked (the dialog that New...
# has just shown), and Alt+F goes there. A user would click the main window again, and so does
# the test when it sees another of the program's windows take the keyboard, a few times at most.
open_file_menu_wayland() {
    local attempt
    menu_or_keyboard_gone() { file_menu_shown_wayland || another_window_active; }
    for attempt in 1 2 3; do
        activate_main
        keys key alt+f
        wait_for menu_or_keyboard_gone || return 0
        ! file_menu_shown_wayland || return 0
        echo "$case_name: $(windows | awk -F'|' -v id="$app_window" '$6 != id && $5 ~ /active/ {
            print $1; exit }') took the keyboard before the File menu opened; Alt+F once more"
    done
}
file_menu_shown_wayland() {
    program_windows | awk -F'|' '$1 == "popup menu" && $2 == "File" && $4 ~ /showing/ { found = 1 }
        END { exit !found }'
}
menu_key_wayland() { keys key "$1"; }
display_state_wayland() { program_state; program_windows; }
program_hung_wayland() {
    echo "the program hangs in: $(cat "/proc/$app_pid/wchan" 2>/dev/null);" \
        "$(ls "/proc/$app_pid/task" 2>/dev/null | wc -l) threads" >&2
    shoot hung
}

# start_in_case [VAR=VALUE...]: starts the program with the case's environment and the given
# variables. The leak checker sees what it should (tests/tools/keep_loaded.c, checked_exit.c);
# the sanitizers' run-time must otherwise come first, and the preloaded libraries are ours.
start_in_case() {
    local preload="$tools/libkeep_loaded.so $tools/libchecked_exit.so" extra=() assignment
    for assignment in "$@"; do
        case $assignment in
        LD_PRELOAD=*) preload="$preload ${assignment#LD_PRELOAD=}" ;;
        *) extra+=("$assignment") ;;
        esac
    done
    start_program "${environment[@]}" "${extra[@]}" LD_PRELOAD="$preload" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$program"
}

# The checks.

check_came_its_way() {
    knows way || { echo "$case_name: the window's way is not told here"; return 0; }
    local kind wanted=wayland
    [ "$way" = native ] || wanted=x11
    kind=$(main_window | cut -d'|' -f3)
    [ "$kind" = "$wanted" ] || fault "the window came through $kind, not $wanted"
}

# The desktop entry is ondoria.desktop, with StartupWMClass=ondoria.
check_desktop_identity() {
    knows identity || { echo "$case_name: the window's identity is not told here"; return 0; }
    local identity
    identity=$(main_window | cut -d'|' -f2)
    [ "$identity" = ondoria ] || fault "the window's app id or class is '$identity'"
}

# The whole window, frame included, on the output. The program places its window once more
# after the compositor has framed it, so the first place it is seen at need not be its last.
check_within_output() {
    local rect x y width height
    within() {
        rect=$(main_window | cut -d'|' -f4)
        read -r x y width height <<<"$rect"
        if knows place; then
            [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le "$output_width" ] &&
                [ $((y + height)) -le "$output_height" ]
        else
            [ "$width" -le "$output_width" ] && [ "$height" -le "$output_height" ]
        fi
    }
    wait_for within ||
        fault "the window spans $width x $height at ($x, $y) on the ${output_width}x$output_height output"
    shoot start
}

# A bad wavelength fails at every tick; the program shows one message for it, reused, however
# many ticks fail. The text goes in before Start, so that no tick reads half of it.
check_one_error_box() {
    activate_main
    # Start has the keyboard first; the wavelength field is next.
    keys key Tab ctrl+a type "<b>x</b>" key shift+Tab space
    wait_until "the wavelength field never read <b>x</b>: it reads '$(field_text)'" \
        field_reads "<b>x</b>"
    started() { accessible_value "push button" Stop >/dev/null 2>&1; }
    wait_until "Start did not start the animation: the button never read Stop" started
    wait_for message_up ||
        { fault "no one message for a bad wavelength; $(program_state)"; return 0; }
    wait_for_ticks 3 "with the message shown"
    message_up || fault "not one message after three more failing ticks; $(program_state)"
    shoot error
}

# With the message up, the keyboard stays where the user was: Stop, pressed with the keyboard,
# stops the animation, a correction typed into the field reaches it, and Start, pressed with
# the keyboard, starts it again; the message goes at the first good tick after that. Stopped,
# no tick takes the message away while the correction is typed.
check_keyboard_stays_in_field() {
    some_message || { fault "no message to type beside; $(program_state)"; return 0; }
    # Start, pressed last, has the keyboard: it reads Stop.
    keys key space
    stopped() { accessible_value "push button" Start >/dev/null 2>&1; }
    wait_for stopped ||
        fault "Stop, pressed with the keyboard while the message was up, did not stop the animation; $(program_state)"
    keys key Tab ctrl+a type 40
    if ! wait_for field_reads 40; then
        fault "the keys typed while the message was up did not reach the wavelength field: it reads '$(field_text)'; $(program_state)"
        # The correction, so that the checks after this one start where they expect.
        set_field 40 || true
    fi
    some_message || fault "the message went without a good tick; $(program_state)"
    shoot typed
    keys key shift+Tab space
    started() { accessible_value "push button" Stop >/dev/null 2>&1; }
    wait_for started ||
        fault "Start, pressed with the keyboard while the message was up, did not start the animation; $(program_state)"
    wait_for no_message || fault "the message stayed after a good wavelength; $(program_state)"
}

# File > New... shows the New canvas dialog above the main window, and on X11 owned by it, so
# that window managers keep it there.
check_dialog_above_main() {
    choose_from_file_menu n
    one_dialog() { [ "$(count_titled "New canvas")" -eq 1 ]; }
    wait_for one_dialog || { fault "File > New... showed no dialog"; return 0; }
    if knows stacking; then
        above() { windows | cut -d'|' -f1,6 | tr '\n' ';' | grep -q "Ondoria|$app_window;.*New canvas|"; }
        wait_for above ||
            fault "the dialog is not above the main window, bottom to top: $(windows | cut -d'|' -f1 | tr '\n' ';')"
    else
        echo "$case_name: the stacking is not told here"
    fi
    if [ "$way" = xwayland ]; then
        local dialog owner
        dialog=$(xdo_search --onlyvisible --name '^New canvas$' | head -n 1)
        owner=$(x_tool xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*window id # *//p')
        [ -n "$owner" ] && [[ "$(x_tool xprop -id "$owner" _NET_WM_NAME WM_TRANSIENT_FOR)" == \
            *'"Ondoria"'*'WM_TRANSIENT_FOR:  not found.'* ]] ||
            fault "the dialog does not belong to the main window: it is transient for '$owner'"
        check_frame_actions "$dialog"
    fi
    shoot dialog
}

# Mutter draws the frames of X11 windows from the windows' flags: the main window offers no
# maximising or resizing, the dialog no minimising, maximising or closing.
check_frame_actions() {
    [ "$compositor" = mutter ] && [ "$way" = xwayland ] || return 0
    local main action
    main=$(x_tool xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # *//p')
    actions() { x_tool xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
    for action in MAXIMIZE RESIZE FULLSCREEN; do
        [[ "$(actions "$main")" != *"_NET_WM_ACTION_$action"* ]] ||
            fault "mutter offers $action for the main window: $(actions "$main")"
    done
    for action in MINIMIZE MAXIMIZE RESIZE CLOSE; do
        [[ "$(actions "$1")" != *"_NET_WM_ACTION_$action"* ]] ||
            fault "mutter offers $action for the dialog: $(actions "$1")"
    done
}

# With the main window in front, New... asks for the shown dialog to be activated. Sway's
# default is to mark such a window urgent (focus_on_window_activation); told to honour the
# request, it gives the dialog the keyboard, for Wayland windows only in sway 1.7.
check_dialog_asked_forward() {
    activate_main
    choose_from_file_menu n
    local wanted=(active)
    [ "$compositor" != sway ] || wanted=(urgent active)
    knows urgent || wanted=(active)
    if wait_for with_flag "New canvas" "${wanted[@]}"; then
        :
    elif ! knows urgent && [ "$way" = native ]; then
        # Mutter gives a Wayland window the keyboard only on a request it trusts; a window it
        # refuses it marks as wanting attention, which only GNOME Shell tells.
        echo "$case_name: the dialog was not activated, and whether it was marked urgent is not told here"
    else
        fault "New... did not ask for the dialog to be activated ($(IFS=/; echo "${wanted[*]}")): $(titled 'New canvas')"
    fi
    shoot asked
    if [ "$compositor" = sway ]; then
        sway_activation_policy focus
        activate_main
        choose_from_file_menu n
        wanted=(active)
        [ "$way" = native ] || wanted=(urgent active)
        wait_for with_flag "New canvas" "${wanted[@]}" ||
            fault "New... did not bring the dialog to the keyboard when sway honours activation: $(titled 'New canvas')"
        shoot activated
        sway_activation_policy urgent
    fi
}

# With the dialog minimised, New... brings it back: shown, in its normal state, with the
# keyboard. On X11 the window manager's own record of the window (WM_STATE) says Normal.
check_new_restores_dialog() {
    knows minimize || { echo "$case_name: windows cannot be minimised here"; return 0; }
    local dialog
    dialog=$(titled "New canvas" | head -n 1 | cut -d'|' -f6)
    [ -n "$dialog" ] || { fault "no New canvas dialog to minimise; $(program_state)"; return 0; }
    "${compositor}_minimize" "$dialog" || { fault "the dialog could not be minimised"; return 0; }
    if ! wait_for with_flag "New canvas" minimized; then
        # Mutter refuses to minimise a dialog that offers no minimising, as a user could not.
        if [ "$way" = xwayland ] && [[ "$(x_tool xprop -id "$(xdo_search --name '^New canvas$' |
            head -n 1)" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)" != *MINIMIZE* ]]; then
            echo "$case_name: the window manager does not minimise the dialog"
        else
            fault "the dialog was not minimised: $(titled 'New canvas')"
        fi
        return 0
    fi
    shoot minimized
    choose_from_file_menu n
    restored() { with_flag "New canvas" active && ! with_flag "New canvas" minimized; }
    wait_for restored ||
        fault "New... did not bring the minimised dialog back active: $(titled 'New canvas')"
    if [ "$way" = xwayland ]; then
        local window
        window=$(xdo_search --name '^New canvas$' | head -n 1)
        normal() {
            mapped "$window" && [[ "$(x_tool xprop -id "$window" WM_STATE)" == *'window state: Normal'* ]]
        }
        wait_for normal ||
            fault "the dialog is not shown in its normal state: $(x_tool xprop -id "$window" WM_STATE _NET_WM_STATE)"
    fi
    shoot restored
}

# With the dialog open and active, a bad wavelength's box comes above it, where the compositor
# tells the stacking, and leaves the keyboard with the dialog. The text comes through assistive
# technology, which moves no keyboard. The message stays up for File > Exit after this.
check_box_above_dialog() {
    [ "$(count_titled "New canvas")" -eq 1 ] || choose_from_file_menu n
    # As a user's click would, where the compositor only marked it urgent.
    with_flag "New canvas" active ||
        "${compositor}_activate" "$(titled "New canvas" | head -n 1 | cut -d'|' -f6)" || true
    wait_for with_flag "New canvas" active ||
        { fault "the dialog is not active to begin with: $(titled 'New canvas')"; return 0; }
    no_message || { fault "a message is up before the bad wavelength; $(program_state)"; return 0; }
    set_field "y" || { fault "the wavelength field did not take y"; return 0; }
    wait_for message_up || { fault "no message for the bad wavelength y; $(program_state)"; return 0; }
    shoot box_over_dialog
    if [ "$message_inside" = 1 ]; then
        echo "$case_name: the message is inside the main window"
    elif knows stacking; then
        box_on_top() {
            # The box is the window titled Ondoria that is not the main one; above the dialog.
            windows | awk -F'|' -v main="$app_window" '
                $1 == "New canvas" { dialog = NR }
                $1 == "Ondoria" && $6 != main { box = NR }
                END { exit !(dialog && box > dialog) }'
        }
        wait_for box_on_top ||
            fault "the box lies below the dialog, bottom to top: $(windows | cut -d'|' -f1 | tr '\n' ';')"
    else
        echo "$case_name: the stacking is not told here"
    fi
    # A compositor gives the keyboard some time after a window asks for it: a tick later.
    wait_for_ticks 1 "with the message up over the dialog"
    with_flag "New canvas" active ||
        fault "the message took the keyboard from the dialog; $(program_state)"
}

# File > Exit from the main window ends the program with status 0 and nothing on standard error,
# and takes its windows with it, the message and the dialog up as the checks before left them.
check_file_exit() {
    choose_from_file_menu x
    await_program_end
    local problem
    problem=$(clean_exit_problem)
    [ -z "$problem" ] || fault "after File > Exit: $problem"
    no_windows() { local list; list=$("${compositor}_windows") && [ -z "$list" ]; }
    wait_for no_windows || fault "windows left after the program ended: $(windows | tr '\n' ';')"
}

# Starts and exits on a busy machine, by File > Exit and by closing the main window, some with
# the display's teardown hanging for good: every one ends with status 0 and nothing on standard
# error. The program's own watchdog ends a teardown that hangs.
exit_cycles() {
    local cycle how preload ended=0 slowest=0 problem
    stress-ng --cpu "$(nproc)" --quiet >/dev/null 2>&1 &
    local stress=$!
    pids+=($stress)
    for cycle in $(seq "$1"); do
        preload=() how="File > Exit"
        [ $((cycle % 5)) -eq 0 ] && preload=(LD_PRELOAD="$tools/libhang_teardown.so") how="File > Exit, teardown hanging"
        [ $((cycle % 5)) -eq 3 ] && how="closing the window"
        [ $((cycle % 10)) -eq 3 ] && preload=(LD_PRELOAD="$tools/libhang_teardown.so") how="closing the window, teardown hanging"
        start_in_case "${preload[@]}"
        if [[ $how == closing* ]]; then
            "${compositor}_close" "$app_window"
        else
            choose_from_file_menu x
        fi
        await_program_end
        problem=$(clean_exit_problem)
        if [ -n "$problem" ]; then
            fault "exit $cycle ($how): $problem, after ${app_took}s"
        else
            ended=$((ended + 1))
        fi
        slowest=$(awk -v a="$slowest" -v b="$app_took" 'BEGIN { print (b > a) ? b : a }')
    done
    kill "$stress"
    echo "$case_name: $ended of $1 exits under load ended cleanly; the slowest took ${slowest}s"
}

case_number=0
for row in "${cases[@]}"; do
    read -r case_compositor way scale cycles environment <<<"$row"
    [ "$case_compositor" = "$compositor" ] || continue
    [ -z "$only_way" ] || [ "$way" = "$only_way" ] || continue
    case_number=$((case_number + 1))
    case_name="$compositor $way"
    message_inside=1
    if [[ " $environment " == *" XDG_SESSION_TYPE=x11 "* ]]; then
        case_name="$case_name (X11 session)"
        message_inside=0
    fi
    read -ra environment <<<"$environment"
    echo "== $case_name, at scale $scale, then $cycles exits under load"
    new_runtime "$case_number"
    start_session_bus
    start_server accessibility /usr/bin/python3 "$tools/accessible_windows.py" serve
    "start_$compositor" "$scale"
    start_in_case
    for check in "${checks[@]}"; do
        echo "-- $check"
        "check_$check"
    done
    [ "$cycles" -eq 0 ] || exit_cycles "$cycles"
    end_session
done
[ "$case_number" -gt 0 ] || fail "no case for $compositor${only_way:+ $only_way}"

# The pictures of every case, for whoever asked for them.
[ -z "${ONDORIA_SCREENSHOTS:-}" ] || cp "$work"/shots/*.png "$ONDORIA_SCREENSHOTS/" 2>/dev/null || true
if [ ${#failures[@]} -gt 0 ]; then
    # What the screen showed, for whoever reads the failure.
    mkdir -p "${compositor}_screens" && cp "$work"/shots/*.png "${compositor}_screens/" 2>/dev/null || true
    echo "FAIL: ${#failures[@]} faults; screenshots in $(pwd)/${compositor}_screens" >&2
    exit 1
fi
echo "PASS"
