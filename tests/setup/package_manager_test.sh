#!/usr/bin/env bash
# The set-up's apt-get waits while another program holds the package manager's locks, then goes
# on; and gives up after the time allowed, saying which process holds which lock. It runs the real
# apt-get, on an apt configuration of its own in a scratch folder (no sources, no hooks), so the
# machine's package manager is neither touched nor blocked.
#   package_manager_test.sh SOURCE_DIR
set -euo pipefail
source "$1/scripts/deps.sh"

source "$(dirname "$0")/../shell/wait.sh"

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

# hold LOCK [later]: a stand-in for a busy package manager holds LOCK with fcntl(), as dpkg and
# apt do, until release; sets holder. With "later" it takes the lock only on its cue, take_lock.
hold() {
    rm -f "$work/ready" "$work/held"
    python3 - "$1" "$work" "${2:-now}" <<'PY' &
import fcntl, os, signal, sys
# The cues are signals, taken in turn here: SIGUSR1 to take the lock, SIGTERM to let it go.
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1, signal.SIGTERM})
open(os.path.join(sys.argv[2], "ready"), "w").close()
if sys.argv[3] == "later":
    signal.sigwait({signal.SIGUSR1})
lock = open(sys.argv[1], "w")
fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
open(os.path.join(sys.argv[2], "held"), "w").close()
signal.sigwait({signal.SIGTERM})
PY
    holder=$!
    pids+=($holder)
    wait_until "the stand-in for the package manager did not start" test -e "$work/ready"
    [ "${2:-now}" = later ] || wait_until "the stand-in did not take $1" test -e "$work/held"
}

take_lock() {
    kill -USR1 "$holder"
    wait_until "the stand-in did not take the lock on its cue" test -e "$work/held"
}

release() {
    kill -TERM "$holder"
    wait "$holder" || fail "the stand-in for the package manager failed"
}

# The packages not installed are those that dpkg does not list as installed, such as one
# removed with its configuration left; as another user than root, the set-up installs nothing
# and names the one command to run. A stand-in for dpkg-query knows three packages.
dpkg-query() {
    case "${*: -1}" in
    ondoria-installed) printf 'install ok installed' ;;
    ondoria-removed) printf 'deinstall ok config-files' ;;
    *) echo "dpkg-query: no packages found matching ${*: -1}" >&2 && return 1 ;;
    esac
}
missing=$(ondoria_missing_packages ondoria-installed ondoria-removed ondoria-unknown | tr '\n' ' ')
[ "$missing" = "ondoria-removed ondoria-unknown " ] || fail "the packages found missing: $missing"
id() { if [ "$1" = -u ]; then echo 1000; else command id "$@"; fi; }
status=0
ondoria_install_packages ondoria-installed ondoria-removed >"$work/install.out" 2>"$work/install.err" ||
    status=$?
[ $status -eq 1 ] && [ ! -s "$work/install.out" ] &&
    grep -qx '  sudo apt-get update && sudo apt-get install -y ondoria-removed' "$work/install.err" ||
    fail "as another user, with a package missing: status $status: $(cat "$work/install.out" "$work/install.err")"
status=0
ondoria_install_packages ondoria-installed >"$work/install.out" 2>&1 || status=$?
[ $status -eq 0 ] && [ ! -s "$work/install.out" ] ||
    fail "as another user, with nothing missing: status $status: $(cat "$work/install.out")"
unset -f dpkg-query id

# apt-get alone gives up at once while the lists are locked, so the wait is the set-up's own.
hold "$work/lists/lock"
if apt-get update >"$work/plain.log" 2>&1; then
    fail "apt-get updated while the lists were locked"
fi
grep -q "Could not get lock $work/lists/lock" "$work/plain.log" ||
    fail "apt-get did not see the stand-in's lock: $(cat "$work/plain.log")"

# The set-up's apt-get waits, says so once however long it waits, and updates once the lock is
# released. Its pauses between looks at the locks are counted, through a function that it calls
# in place of sleep.
sleep() {
    echo >>"$work/pauses"
    command sleep "$@"
}
ONDORIA_LOCK_WAIT=120 ondoria_apt_get update -qq >"$work/wait.out" 2>"$work/wait.err" &
apt_get=$!
pids+=($apt_get)
unset -f sleep
paused_thrice() { [ "$(cat "$work/pauses" 2>/dev/null | wc -l)" -ge 3 ]; }
wait_until "the set-up's apt-get did not wait for the lock three times over" paused_thrice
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
wait_until "the set-up's apt-get did not give up" ended "$apt_get"
status=0
wait "$apt_get" || status=$?
[ $status -ne 0 ] || fail "apt-get went on while the package manager was busy"
pid=$holder
release
grep -qF "still busy after 2 seconds: $work/dpkg/lock-frontend is held by process $pid (python3)" \
    "$work/give-up.err" || fail "the message on giving up: $(cat "$work/give-up.err")"
! grep -q 'Could not get lock' "$work/give-up.err" ||
    fail "apt-get ran while the lock was held: $(cat "$work/give-up.err")"

# Another program takes a lock in the moment between the set-up's wait and its apt-get, which then
# gives up at once: the set-up waits again, and tries again once the lock is free. The stand-in
# takes the lists' lock on its cue from apt-get itself, shadowed by a function that the set-up
# calls in its place, before it runs the real apt-get.
hold "$work/lists/lock" later
apt-get() {
    echo "$*" >>"$work/apt-get.calls"
    [ -e "$work/held" ] || take_lock
    command apt-get "$@"
}
ONDORIA_LOCK_WAIT=120 ondoria_apt_get update -qq >"$work/race.out" 2>"$work/race.err" &
apt_get=$!
pids+=($apt_get)
unset -f apt-get
waiting_or_ended() { grep -qs 'Waiting for the package manager' "$work/race.err" || ended "$apt_get"; }
wait_until "the set-up's apt-get neither waited nor ended once it lost the race for the lock" \
    waiting_or_ended
release
status=0
wait "$apt_get" || status=$?
[ $status -eq 0 ] ||
    fail "the set-up gave up on a lock taken between its wait and apt-get: status $status: $(cat "$work/race.err")"
grep -q "Could not get lock $work/lists/lock" "$work/race.err" ||
    fail "the set-up's first apt-get did not meet the lock: $(cat "$work/race.err")"
[ "$(wc -l <"$work/apt-get.calls")" -eq 2 ] ||
    fail "apt-get ran $(wc -l <"$work/apt-get.calls") times, not twice: refused, then again"
echo PASS
