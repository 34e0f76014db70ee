#!/usr/bin/env bash
# The toolkit holds to what it promises, with no display: a wait lasts until its event and gives
# up at its limit, naming what did not come; a key for the File menu goes only to a menu that is
# shown; and a program's end is judged clean only with status 0, in time, and nothing on standard
# error but the lines expected. The display here is a stand-in, display kind "stand_in", whose
# menu opens a while after it is asked to, as on a busy machine.
#   toolkit_test.sh
set -euo pipefail
shell=$(cd "$(dirname "$0")" && pwd)
source "$shell/wait.sh"
source "$shell/program.sh"
# For what of theirs needs no display.
source "$shell/x11.sh"
source "$shell/a11y.sh"
source "$shell/pictures.sh"

# The verdicts here are the test's own, not the toolkit's fail, which is under test too.
wrong() {
    echo "WRONG: $*" >&2
    exit 1
}

# check COMMAND...: runs the command in a subshell, which may fail the way the toolkit fails a
# test; keeps its status in status and what it wrote to standard error in $work/said.
check() {
    status=0
    # What the command started ends with it.
    (trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT && "$@") 2>"$work/said" || status=$?
}

# The stand-in display (x11.sh set its own kind): its hooks keep a log of what they were asked to do, and its menu shows
# a while after it is opened.
display_kind=stand_in
launch_stand_in() { exec env "$@"; }
main_window_stand_in() { echo 1; }
open_file_menu_stand_in() {
    echo open >>"$work/log"
    (sleep 1 && touch "$work/menu") &
}
file_menu_shown_stand_in() { [ -e "$work/menu" ]; }
menu_key_stand_in() {
    echo "key $1, the menu $([ -e "$work/menu" ] && echo shown || echo not shown)" >>"$work/log"
    rm -f "$work/menu"
}

# --- The scratch folder: a test that fails ends what it started and leaves no folder.
bash -c 'source "$1/wait.sh"
    sleep 1000 &
    pids+=($!)
    setsid sleep 1000 &
    groups+=($!)
    in_group() { [ "$(ps -o pgid= -p "$1" | tr -d " ")" = "$1" ]; }
    wait_for in_group "$!"
    echo "${pids[0]} ${groups[0]} $work" >"$2"
    fail "the end"
    exit 0' _ "$shell" "$work/started" 2>"$work/said" && wrong "fail did not fail"
grep -qx 'FAIL: the end' "$work/said" || wrong "fail said: $(cat "$work/said")"
read -r sleeper group folder <"$work/started"
wait_for ended "$sleeper" && wait_for ended "$group" || wrong "the processes of a test outlived it"
[ ! -e "$folder" ] || wrong "the scratch folder outlived its test"

# --- Waits.
wait_for_file() {
    (sleep 1 && touch "$work/came") &
    wait_for test -e "$work/came"
}
check wait_for_file
[ $status -eq 0 ] || wrong "wait_for gave up on a file made a second later: $(cat "$work/said")"

gives_up() { wait_seconds=1 wait_for false; }
check gives_up
[ $status -eq 1 ] || wrong "wait_for of an event that never comes: status $status"

started=$SECONDS
waits_out() { wait_seconds=2 wait_until "the event did not come" false; }
check waits_out
[ $status -eq 1 ] && grep -qx 'FAIL: the event did not come (waited 2 s)' "$work/said" ||
    wrong "wait_until of an event that never comes: status $status, said: $(cat "$work/said")"
# Gives up no sooner than its limit: a wait cut short would call a slow event a missing one.
[ $((SECONDS - started)) -ge 2 ] || wrong "wait_until gave up after $((SECONDS - started)) s of 2"

# --- The File menu: the key goes to a menu that is shown, and the menu takes it.
rm -f "$work/log"
menu_item() { choose_from_file_menu n; }
check menu_item
[ $status -eq 0 ] || wrong "choose_from_file_menu: $(cat "$work/said")"
[ "$(cat "$work/log")" = "open
key n, the menu shown" ] || wrong "choose_from_file_menu did: $(cat "$work/log")"

menu_never_opens() {
    file_menu_shown_stand_in() { false; }
    wait_seconds=2 choose_from_file_menu n
}
rm -f "$work/log"
check menu_never_opens
[ $status -eq 1 ] && grep -q 'FAIL: the File menu did not open' "$work/said" &&
    ! grep -q '^key' "$work/log" ||
    wrong "a menu that never opened: status $status, $(cat "$work/log"), said: $(cat "$work/said")"

menu_keeps_open() {
    menu_key_stand_in() { echo "key $1" >>"$work/log"; }
    wait_seconds=2 choose_from_file_menu n
}
rm -f "$work/log" "$work/menu"
check menu_keeps_open
[ $status -eq 1 ] && grep -q 'FAIL: the File menu did not take the key n: it is still shown' "$work/said" ||
    wrong "a menu that did not take its key: status $status, said: $(cat "$work/said")"
rm -f "$work/menu"

# --- Starting the program: on X11 the test holds the program's own pid; a window that never
# comes fails the test.
on_x11() {
    launch_stand_in() { launch_x11 "$@"; }
    start_program ONDORIA_STAND_IN=1 sleep 1000
    # The shell that starts it becomes the program a moment later.
    is_the_program() {
        [ "$(cat "/proc/$app_pid/comm")" = sleep ] &&
            grep -qz '^ONDORIA_STAND_IN=1$' "/proc/$app_pid/environ"
    }
    wait_for is_the_program
}
check on_x11
[ $status -eq 0 ] || wrong "launch_x11 did not start the program itself, with its variables, as \$!"
no_window() {
    main_window_stand_in() { wait_for ended "$app_pid"; return 1; }
    start_program sh -c 'echo "no display" >&2'
}
check no_window
[ $status -eq 1 ] && grep -q 'FAIL: no window titled Ondoria appeared; .*no display' "$work/said" ||
    wrong "a program without a window: status $status, said: $(cat "$work/said")"

# --- Windows on X11: xdotool dying of a window that vanished under it is asked again, and
# finding no window is an answer. A stand-in xdotool: its first two searches die that way.
x_client=(stand_in_x)
stand_in_x() {
    echo >>"$work/searches"
    if [ "$(wc -l <"$work/searches")" -le 2 ]; then
        echo "X Error of failed request:  BadWindow (invalid Window parameter)" >&2
        return 1
    fi
    # Found, or not: status 1 and nothing said.
    [ "$*" = "timeout $wait_seconds xdotool search --name ^Ondoria\$" ] && echo 42
}
rm -f "$work/searches"
[ "$(x_windows --name '^Ondoria$')" = 42 ] || wrong "x_windows gave up on xdotool dying of a vanished window"
[ -z "$(x_windows --name '^Nothing$')" ] || wrong "x_windows found a window where there is none"
x_client=()

# --- Ticks, as the phase that a stand-in for assistive technology reads tells them: the
# stand-in program moves the phase on by 0.02 a tick, a tick every tenth of a second.
ticking() {
    (for tick in $(seq 100); do
        awk -v t="$tick" 'BEGIN { print t * 0.02 }' >"$work/phase.new"
        mv "$work/phase.new" "$work/phase"
        sleep 0.1
    done) &
    local ticker=$!
    accessible_value() { [ "$1 $2" = "label Phase" ] && cat "$work/phase"; }
    echo Label1 >"$work/phase"
    read_ticks
    first=$ticks
    wait_for_ticks 5 "ticking"
    read_ticks
    kill "$ticker"
    [ "$ticks" -ge $((first + 5)) ] || wrong "wait_for_ticks 5 returned at tick $ticks, from $first"
}
check ticking
[ $status -eq 0 ] || wrong "ticks: $(cat "$work/said")"

# --- Pictures: every pixel that differs is counted, and a picture that cannot be read fails.
convert -size 4x3 xc:black "$work/black.png"
convert -size 4x3 xc:black -fill white -draw 'point 1,1' -draw 'point 3,2' "$work/two-white.png"
compares() { differing "$work/black.png" "$1" && echo "$differing_pixels" >"$work/differing"; }
check compares "$work/black.png"
[ $status -eq 0 ] && [ "$(cat "$work/differing")" = 0 ] ||
    wrong "a picture and itself differ in $(cat "$work/differing") pixels: $(cat "$work/said")"
check compares "$work/two-white.png"
[ $status -eq 0 ] && [ "$(cat "$work/differing")" = 2 ] ||
    wrong "pictures two pixels apart differ in $(cat "$work/differing") pixels: $(cat "$work/said")"
check compares "$work/none.png"
[ $status -eq 1 ] || wrong "a picture that is not there was compared: status $status"

# A picture is waited for until the screen shows it, and a screen that never does fails the
# test with the pixels that differ. A stand-in for import shows a picture that changes a second
# after the wait begins.
screen_turns() {
    client_x=0 client_y=0
    cp "$work/black.png" "$work/screen.png"
    (sleep 1 && cp "$1" "$work/screen.png.new" && mv "$work/screen.png.new" "$work/screen.png") &
    import() { cp "$work/screen.png" "${*: -1}"; }
    wait_seconds=$2 wait_for_picture 4 3 "$work/two-white.png" "the picture with two white pixels"
}
check screen_turns "$work/two-white.png" 30
[ $status -eq 0 ] || wrong "wait_for_picture of a picture shown a second later: $(cat "$work/said")"
check screen_turns "$work/black.png" 3
[ $status -eq 1 ] && grep -q '^FAIL: the picture with two white pixels: 2 pixels differ' "$work/said" ||
    wrong "wait_for_picture of a picture never shown: status $status, said: $(cat "$work/said")"

# Stop is clicked, and the animation waited for until it has stopped: until the button reads
# Start, which the stand-in for assistive technology says a second after the click.
stops() {
    click_at() { (sleep 1 && touch "$work/stopped") & }
    accessible_value() { [ "$1 $2" = "push button Start" ] && [ -e "$work/stopped" ]; }
    stop_animation
    accessible_value "push button" Start
}
check stops
[ $status -eq 0 ] || wrong "stop_animation returned before the animation stopped: $(cat "$work/said")"

# --- The program's end. A stand-in program: what it writes, then its status or never ending.
# name|what the stand-in does|lines expected on standard error|what is wrong, or nothing
cases=(
    "clean|exit 0||"
    "a status|exit 3||exit status 3"
    "a message|echo oops >&2; exit 0||the program wrote to standard error: oops"
    "the warning expected|echo 'Qt: a warning' >&2; exit 0|^Qt: a warning\$|"
    "the warning lost|exit 0|^Qt: a warning\$|no line on standard error matches '^Qt: a warning\$'"
    "more than the warning|echo 'Qt: a warning' >&2; echo oops >&2; exit 0|^Qt: a warning\$|the program wrote to standard error: oops"
    "never ending|exec sleep 1000||the program still ran 2 s later"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name script expected problem <<<"$entry"
    ends() {
        wait_seconds=2
        start_program sh -c "$1"
        await_program_end
        clean_exit_problem ${2:+"$2"} >"$work/problem"
    }
    check ends "$script" "$expected"
    [ $status -eq 0 ] || wrong "$name: $(cat "$work/said")"
    [ "$(cat "$work/problem")" = "$problem" ] ||
        wrong "$name: the end was judged '$(cat "$work/problem")', not '$problem'"
done

# expect_clean_exit fails the test, naming what ended it and what was wrong.
unclean() {
    start_program sh -c 'exit 3'
    expect_clean_exit "File > Exit"
}
check unclean
[ $status -eq 1 ] && grep -qx 'FAIL: after File > Exit: exit status 3' "$work/said" ||
    wrong "expect_clean_exit of a status 3: status $status, said: $(cat "$work/said")"
echo PASS
