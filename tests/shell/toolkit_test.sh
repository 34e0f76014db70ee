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

# check COMMAND...: runs the command in a subshell, which may fail the way the toolkit fails a
# test; keeps its status in status and what it wrote to standard error in $work/said.
check() {
    status=0
    ("$@") 2>"$work/said" || status=$?
}

# The stand-in display: its hooks keep a log of what they were asked to do, and its menu shows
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

# --- Waits.
wait_for_file() {
    (sleep 1 && touch "$work/came") &
    wait_for test -e "$work/came"
}
check wait_for_file
[ $status -eq 0 ] || fail "wait_for gave up on a file made a second later: $(cat "$work/said")"

gives_up() { wait_seconds=1 wait_for false; }
check gives_up
[ $status -eq 1 ] || fail "wait_for of an event that never comes: status $status"

started=$SECONDS
waits_out() { wait_seconds=2 wait_until "the event did not come" false; }
check waits_out
[ $status -eq 1 ] && grep -qx 'FAIL: the event did not come (waited 2 s)' "$work/said" ||
    fail "wait_until of an event that never comes: status $status, said: $(cat "$work/said")"
# Gives up no sooner than its limit: a wait cut short would call a slow event a missing one.
[ $((SECONDS - started)) -ge 2 ] || fail "wait_until gave up after $((SECONDS - started)) s of 2"

# --- The File menu: the key goes to a menu that is shown, and the menu takes it.
rm -f "$work/log"
menu_item() { choose_from_file_menu n; }
check menu_item
[ $status -eq 0 ] || fail "choose_from_file_menu: $(cat "$work/said")"
[ "$(cat "$work/log")" = "open
key n, the menu shown" ] || fail "choose_from_file_menu did: $(cat "$work/log")"

menu_never_opens() {
    file_menu_shown_stand_in() { false; }
    wait_seconds=2 choose_from_file_menu n
}
rm -f "$work/log"
check menu_never_opens
[ $status -eq 1 ] && grep -q 'FAIL: the File menu did not open' "$work/said" &&
    ! grep -q '^key' "$work/log" ||
    fail "a menu that never opened: status $status, $(cat "$work/log"), said: $(cat "$work/said")"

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
    [ $status -eq 0 ] || fail "$name: $(cat "$work/said")"
    [ "$(cat "$work/problem")" = "$problem" ] ||
        fail "$name: the end was judged '$(cat "$work/problem")', not '$problem'"
done

# expect_clean_exit fails the test, naming what ended it and what was wrong.
unclean() {
    start_program sh -c 'exit 3'
    expect_clean_exit "File > Exit"
}
check unclean
[ $status -eq 1 ] && grep -qx 'FAIL: after File > Exit: exit status 3' "$work/said" ||
    fail "expect_clean_exit of a status 3: status $status, said: $(cat "$work/said")"
echo PASS
