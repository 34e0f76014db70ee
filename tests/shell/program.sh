# The program under test, on whichever display the test started: starting it, choosing from its
# File menu, and how it ends. Source it after the display's file (x11.sh, or tests/wayland's),
# which sets display_kind and defines, for that kind, what differs between displays:
#   launch_KIND [VAR=VALUE...] PROGRAM [ARG...]
#                         runs the program on the display in place of the calling process (exec),
#                         so that the test holds the program's own pid
#   main_window_KIND      prints the main window's id once it is shown; status 1 if it is not
#   open_file_menu_KIND   sends what opens the main window's File menu (a click, keys)
#   file_menu_shown_KIND  succeeds while the File menu is shown
#   menu_key_KIND KEY     sends one key, an item's mnemonic (n, x), to the open menu
# and, if it likes, program_hung_KIND: says what it can of a program that did not end, before it
# is killed; display_state_KIND: prints what the display tells of the program's windows, for a
# failure to say what was there instead of what did not come.
[ -z "${program_defined:-}" ] || return 0
program_defined=1
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# display_does HOOK...: fails unless the display kind defines the hooks.
display_does() {
    local hook
    for hook in "$@"; do
        declare -F "${hook}_${display_kind:-}" >/dev/null ||
            fail "the display kind '${display_kind:-}' defines no ${hook}_${display_kind:-}"
    done
}

# start_program [VAR=VALUE...] PROGRAM [ARG...]: starts the program in the background, with those
# variables set, its output in $work/app.out and $work/app.err; sets app_pid, and app_window
# once its main window is shown.
start_program() {
    display_does launch main_window
    "launch_$display_kind" "$@" >"$work/app.out" 2>"$work/app.err" &
    app_pid=$!
    pids+=($app_pid)
    app_window=$("main_window_$display_kind") && [ -n "$app_window" ] ||
        fail "no window titled Ondoria appeared; the program \
$(ended "$app_pid" && echo "has ended" || echo "still runs"): $(cat "$work/app.err")"
}

# display_state: what the display tells of the program's windows, as the end of a failure's
# message, where the display kind can tell it.
display_state() {
    declare -F "display_state_${display_kind:-}" >/dev/null || return 0
    printf '; the display has: %s' "$("display_state_$display_kind" 2>&1 | tr '\n' ';')"
}

# choose_from_file_menu KEY: opens the File menu and chooses the item with the mnemonic KEY once
# the menu is shown (a key sent sooner lands in the wavelength field), and waits until the menu
# has taken it and closed.
choose_from_file_menu() {
    display_does open_file_menu file_menu_shown menu_key
    "open_file_menu_$display_kind"
    wait_for "file_menu_shown_$display_kind" ||
        fail "the File menu did not open (waited $wait_seconds s)$(display_state)"
    "menu_key_$display_kind" "$1"
    wait_until "the File menu did not take the key $1: it is still shown" \
        not "file_menu_shown_$display_kind"
}

# await_program_end: waits for the program to end. The program's watchdog ends a teardown that
# hangs within a second, so the wait's limit is no measure of speed: it only catches a program
# that never ends. Sets app_status to the exit status, or to "hung" once it has killed a program
# that did not end; app_took to the seconds waited, for reports, never for a check.
await_program_end() {
    local started
    started=$(date +%s%N)
    if wait_for ended "$app_pid"; then
        app_status=0
        wait "$app_pid" || app_status=$?
    else
        app_status=hung
        if declare -F "program_hung_$display_kind" >/dev/null; then
            "program_hung_$display_kind" || true
        fi
        kill -9 "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    app_took=$(awk -v ns=$(($(date +%s%N) - started)) 'BEGIN { printf "%.2f", ns / 1e9 }')
}

# clean_exit_problem [EXPECTED...]: prints what was wrong with the program's end, a line each,
# and nothing when it was clean: status 0, and nothing on standard error but lines that match the
# EXPECTED extended regular expressions, each of which must match a line. Messages that the
# program owes its user (Qt's warnings about its command line) are expected that way.
clean_exit_problem() {
    local pattern unexpected
    local patterns=()
    if [ "$app_status" = hung ]; then
        echo "the program still ran $wait_seconds s later"
    elif [ "$app_status" -ne 0 ]; then
        echo "exit status $app_status"
    fi
    for pattern in "$@"; do
        grep -Eq -- "$pattern" "$work/app.err" ||
            echo "no line on standard error matches '$pattern'"
        patterns+=(-e "$pattern")
    done
    if [ $# -eq 0 ]; then
        unexpected=$(cat "$work/app.err")
    else
        unexpected=$(grep -Ev "${patterns[@]}" "$work/app.err" || true)
    fi
    [ -z "$unexpected" ] || echo "the program wrote to standard error: $unexpected"
}

# expect_clean_exit WHAT [EXPECTED...]: waits for the program to end after WHAT (File > Exit,
# closing the main window) and fails unless it ended cleanly, as clean_exit_problem says.
expect_clean_exit() {
    local what=$1 problem
    shift
    await_program_end
    problem=$(clean_exit_problem "$@")
    [ -z "$problem" ] || fail "after $what: $problem"
}

# exit_program [EXPECTED...]: File > Exit, and the program ends cleanly.
exit_program() {
    choose_from_file_menu x
    expect_clean_exit "File > Exit" "$@"
}

# stop_animation: clicks Stop (Button1 at (8, 520), 89 by 25) on X11 and waits until the
# animation has stopped, which the button tells assistive technology by reading Start again.
stop_animation() {
    click_at 52 532
    button_reads_start() { accessible_value "push button" Start >/dev/null 2>&1; }
    wait_until "Stop did not stop the animation: the button never read Start" button_reads_start
}
