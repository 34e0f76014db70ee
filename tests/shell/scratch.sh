# Sourced by the shell-driven tests: a scratch folder in $work, and the processes the test starts
# (pids, or groups for those that start more of their own) stopped when the test ends, however it
# ends.

work=$(mktemp -d)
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

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
