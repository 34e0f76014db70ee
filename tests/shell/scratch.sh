# The toolkit's base, which every shell test sources first (the other files of the toolkit source
# it themselves): a scratch folder in $work, the processes the test starts stopped when the test
# ends, however it ends, and fail. Sourcing it again changes nothing.
[ -z "${scratch_folder_made:-}" ] || return 0
scratch_folder_made=1

work=$(mktemp -d)
# What the test started: processes in pids, and in groups those that start more of their own
# (setsid), each stopped with everything it started.
pids=()
groups=()

cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${groups[@]}"; do
        kill -- "-$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# fail MESSAGE: ends the test, red, with the message. In $(...) it ends only the subshell, so
# a function that prints its result returns a status instead.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
