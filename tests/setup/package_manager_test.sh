#!/usr/bin/env bash
# The set-up's apt-get waits while another program holds the package manager's locks, then goes
# on; and gives up after the time allowed, saying which process holds which lock. It runs the real
# apt-get, on an apt configuration of its own in a scratch folder (no sources, no hooks), so the
# machine's package manager is neither touched nor blocked.
#   package_manager_test.sh SOURCE_DIR
set -euo pipefail
source "$1/scripts/deps.sh"

source "$(dirname "$0")/../shell/scratch.sh"

mkdir -p "$work/dpkg" "$work/lists/partial" "$work/cache/archives/partial" "$work/parts" \
    "$work/sources"
: >"$work/dpkg/status"
cat >"$work/apt.conf" <<CONF
Dir::Etc::Parts "$work/parts";
Dir::Etc::Main "/dev/null";
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$work/sources";
Dir::State::status "$work/dpkg/status";
Dir::State::Lists "$work/lists";
Dir::Cache "$work/cache";
CONF
export APT_CONFIG=$work/apt.conf

# Every lock the wait looks at lies in the scratch folder; the machine's own are never involved.
mapfile -t locks < <(ondoria_package_locks)
expected=("$work/dpkg/lock-frontend" "$work/dpkg/lock" "$work/lists/lock" "$work/cache/archives/lock")
[ "${locks[*]}" = "${expected[*]}" ] || fail "the locks are: ${locks[*]}"

# hold LOCK: a stand-in for a busy package manager holds LOCK with fcntl(), as dpkg and apt
# do, until the file release appears; it writes held once it has the lock.
hold() {
    rm -f "$work/held" "$work/release"
    python3 - "$1" "$work" <<'PY' &
import fcntl, os, sys, time
lock = open(sys.argv[1], "w")
fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
open(os.path.join(sys.argv[2], "held"), "w").close()
while not os.path.exists(os.path.join(sys.argv[2], "release")):
    time.sleep(0.05)
PY
    holder=$!
    pids+=($holder)
    wait_for "the stand-in holding $1" test -e "$work/held"
}

release() {
    touch "$work/release"
    wait "$holder" || fail "the stand-in for the package manager failed"
    holder=
}

# wait_for WHAT COMMAND...: runs COMMAND until it succeeds, for at most 60 seconds.
wait_for() {
    local what=$1 i
    shift
    for i in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    fail "waited in vain for $what"
}

# apt-get alone gives up at once while the lists are locked, so the wait is the set-up's own.
hold "$work/lists/lock"
if apt-get update >"$work/plain.log" 2>&1; then
    fail "apt-get updated while the lists were locked"
fi
grep -q "Could not get lock $work/lists/lock" "$work/plain.log" ||
    fail "apt-get did not see the stand-in's lock: $(cat "$work/plain.log")"

# The set-up's apt-get waits, says so once, and updates once the lock is released.
ONDORIA_LOCK_WAIT=120 ondoria_apt_get update -qq >"$work/wait.out" 2>"$work/wait.err" &
apt_get=$!
pids+=($apt_get)
wait_for "the message that the set-up waits" grep -q 'Waiting for the package manager' "$work/wait.err"
release
status=0
wait "$apt_get" || status=$?
[ $status -eq 0 ] || fail "apt-get update after the wait: status $status: $(cat "$work/wait.err")"
message="Waiting for the package manager ($work/lists/lock is held by process "
[ "$(grep -c 'Waiting for the package manager' "$work/wait.err")" -eq 1 ] &&
    grep -qF "$message" "$work/wait.err" ||
    fail "the message while waiting: $(cat "$work/wait.err")"
! grep -q 'Could not get lock' "$work/wait.err" ||
    fail "apt-get ran while the lock was held: $(cat "$work/wait.err")"

# A lock held for longer than the wait allows ends it, with the lock and its holder named.
hold "$work/dpkg/lock-frontend"
ONDORIA_LOCK_WAIT=2 ondoria_apt_get update -qq >"$work/give-up.out" 2>"$work/give-up.err" &
apt_get=$!
pids+=($apt_get)
wait_for "the wait to give up" eval '! kill -0 $apt_get 2>/dev/null'
status=0
wait "$apt_get" || status=$?
[ $status -ne 0 ] || fail "apt-get went on while the package manager was busy"
pid=$holder
release
grep -qF "still busy after 2 seconds: $work/dpkg/lock-frontend is held by process $pid (python3)" \
    "$work/give-up.err" || fail "the message on giving up: $(cat "$work/give-up.err")"
! grep -q 'Could not get lock' "$work/give-up.err" ||
    fail "apt-get ran while the lock was held: $(cat "$work/give-up.err")"
echo PASS
