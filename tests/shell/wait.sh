# The one way a test waits: for an event, asked about every tenth of a second, with a limit long
# enough for a machine busy with other work. A passing test never waits the limit out; a failing
# one says what did not come. Nothing else in the tests sleeps.
[ -z "${waits_defined:-}" ] || return 0
waits_defined=1
source "$(dirname "${BASH_SOURCE[0]}")/scratch.sh"

# The limit of a wait, in seconds. A busy machine can take seconds over what takes milliseconds
# when idle. One wait may be given another: wait_seconds=120 wait_until ...
wait_seconds=30

# wait_for COMMAND...: runs the command until it succeeds; the status says whether it did within
# wait_seconds. For a caller that says itself what did not come, or that goes on after it.
wait_for() {
    local deadline=$((SECONDS + wait_seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# wait_until WHAT COMMAND...: as wait_for, and fails the test with WHAT, which names the event
# that did not come, when the command never succeeded.
wait_until() {
    local what=$1
    shift
    wait_for "$@" || fail "$what (waited $wait_seconds s)"
}

# Predicates for the above.
# not COMMAND...: succeeds when the command fails.
not() { ! "$@"; }
# ended PID: succeeds once the process has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }
