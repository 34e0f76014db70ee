# Sourced by the tests that run a Wayland compositor: the compositor and every client run as an
# unprivileged user, since sway refuses to run as root, in a runtime folder of their own,
# $runtime. The user must be able to read the programs, and the checkout may lie where it cannot
# (a private temporary folder), so they are copied where it can: session_copy FILE... sets copied
# to the copies.
[ -z "${wayland_session_defined:-}" ] || return 0
wayland_session_defined=1
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

unset DISPLAY XAUTHORITY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS
chmod 711 "$work"
mkdir -m 755 "$work/bin"
runtime=$work/runtime
mkdir -m 700 "$runtime"
if [ "$(id -u)" -eq 0 ]; then
    chown nobody: "$runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
    as_user=()
fi

session_copy() {
    cp "$@" "$work/bin/"
    copied=()
    local file
    for file in "$@"; do
        chmod go+r "$work/bin/$(basename "$file")"
        copied+=("$work/bin/$(basename "$file")")
    done
}

# The leak checker's suppressions, too, wherever the checkout lies. The sanitizers read their
# options separated by colons, commas or blanks, and the last of a name counts; a name that ends
# in "suppressions", such as print_suppressions, is another option.
leak_options=${LSAN_OPTIONS:-}
leak_suppressions=
while [[ $leak_options =~ (^|[:,[:space:]])suppressions=([^:,[:space:]]*)(.*)$ ]]; do
    leak_suppressions=${BASH_REMATCH[2]}
    leak_options=${BASH_REMATCH[3]}
done
if [ -n "$leak_suppressions" ]; then
    [ -r "$leak_suppressions" ] || fail "the leak checker's suppressions $leak_suppressions cannot be read"
    cp "$leak_suppressions" "$work/bin/lsan.supp"
    chmod 644 "$work/bin/lsan.supp"
    LSAN_OPTIONS="$LSAN_OPTIONS:suppressions=$work/bin/lsan.supp"
fi

# Runs a command as that user, in the session, with nothing from the caller's environment but
# the displays and the session bus the test has set and the sanitizers' settings. Run in the
# background, it takes the place of the subshell, so that $! is the command's own process.
in_session() {
    exec env -i "${as_user[@]}" env PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
        ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
        ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY="$WAYLAND_DISPLAY"} ${SWAYSOCK:+SWAYSOCK="$SWAYSOCK"} \
        ${DISPLAY:+DISPLAY="$DISPLAY"} ${XAUTHORITY:+XAUTHORITY="$XAUTHORITY"} \
        ${DBUS_SESSION_BUS_ADDRESS:+DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"} "$@"
}
# The same in the foreground.
as_session() { (in_session "$@"); }

# Each session gets a runtime folder of its own, so that nothing one compositor left behind
# (sockets, locks, configuration) meets the next. Sets runtime.
new_runtime() {
    runtime=$work/runtime.$1
    mkdir -m 700 "$runtime"
    [ "$(id -u)" -ne 0 ] || chown nobody: "$runtime"
}

# start_session_bus: the session's D-Bus session bus, as the session's user, with the
# accessibility bus on it, which programs reach their assistive technology through; exports
# DBUS_SESSION_BUS_ADDRESS. The bus and what it starts are stopped with session_groups.
start_session_bus() {
    in_session setsid dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" \
        >"$work/bus.log" 2>&1 &
    session_groups+=($!)
    wait_for test -S "$runtime/bus" || fail "the session bus did not start: $(cat "$work/bus.log")"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus"
    # Started before the program, which would not start it by itself.
    as_session dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null || fail "no accessibility bus: $(cat "$work/bus.log")"
}

# start_server NAME COMMAND...: runs a tool of the tests as a server for the session, as its
# user (see tests/tools/tool_server.py), for ask to put requests to.
declare -A server_pids server_requests server_answers
start_server() {
    local name=$1 requests answers
    shift
    mkfifo -m 666 "$work/$name.requests" "$work/$name.answers"
    in_session "$@" <"$work/$name.requests" >"$work/$name.answers" 2>"$work/$name.log" &
    session_pids+=($!)
    server_pids[$name]=$!
    exec {requests}>"$work/$name.requests" {answers}<"$work/$name.answers"
    server_requests[$name]=$requests server_answers[$name]=$answers
}

# ask NAME ARGUMENT...: puts the arguments to the server as one request; prints its answer and
# returns its status, or 1 when it gave none within the wait. A failed request's answer goes to
# standard error. Lines left over from a request that timed out are passed over.
ask() {
    local name=$1 request=$RANDOM$RANDOM line answer= status=1 deadline=$((SECONDS + wait_seconds))
    shift
    # A server that ended would take the test with it on the next write (SIGPIPE).
    ! ended "${server_pids[$name]}" ||
        { echo "the $name server has ended: $(tail -n 3 "$work/$name.log")" >&2; return 1; }
    printf '%s' "$request" >&"${server_requests[$name]}"
    printf '\t%s' "$@" >&"${server_requests[$name]}"
    printf '\n' >&"${server_requests[$name]}"
    while IFS= read -r -t $((deadline > SECONDS ? deadline - SECONDS : 1)) line \
        <&"${server_answers[$name]}"; do
        [ "$line" != $'\x1e'"$request begin" ] || { answer=; continue; }
        if [[ $line == $'\x1e'"$request "* ]]; then
            status=${line##* }
            [ "$status" = 0 ] && printf '%s' "$answer" || printf '%s' "$answer" >&2
            return "$status"
        fi
        answer+=$line$'\n'
    done
    echo "the $name server gave no answer to $* within $wait_seconds s: $(tail -n 3 "$work/$name.log")" >&2
    return 1
}

# What a session started: processes, and process groups that hold what those started in turn.
session_pids=()
session_groups=()
# end_session: stops them all and forgets the session's displays.
end_session() {
    local pid
    for pid in "${session_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${session_groups[@]}"; do
        kill -- "-$pid" 2>/dev/null || true
    done
    for pid in "${session_pids[@]}" "${session_groups[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    session_pids=() session_groups=()
    local name fd
    for name in "${!server_requests[@]}"; do
        fd=${server_requests[$name]}
        exec {fd}>&-
        fd=${server_answers[$name]}
        exec {fd}<&-
        rm -f "$work/$name.requests" "$work/$name.answers"
    done
    server_pids=() server_requests=() server_answers=()
    unset DISPLAY XAUTHORITY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS
}
trap 'end_session; cleanup' EXIT
