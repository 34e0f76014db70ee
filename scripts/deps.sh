# Sourced by the scripts: makes sure the Debian packages a script needs are installed, installing
# the missing ones when run as root. Each script passes the lists it needs, for example
#   ondoria_install_packages "${ONDORIA_RUN_PACKAGES[@]}" "${ONDORIA_TEST_PACKAGES[@]}"

# Building and running the program (scripts/run).
ONDORIA_RUN_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libxcb1-dev qt6-qpa-plugins fonts-dejavu-core fonts-liberation2
)

# The tests, on top of the above (scripts/test): GoogleTest, the second compiler, the X server,
# window managers (openbox, Xfce's xfwm4), the Wayland compositors (sway, mutter, and KWin with
# Plasma's window decoration) and tools the window tests drive the program with (KWin's
# fake-input protocol for a small client of the tests), the package checks, and the emulated
# processors with the arm64 cross compiler (GoogleTest's sources in googletest are built for
# arm64).
ONDORIA_TEST_PACKAGES=(
    libgtest-dev googletest qt6-base-private-dev
    clang
    qemu-user g++-aarch64-linux-gnu binutils
    xvfb xdotool imagemagick x11-utils openbox tint2 xfwm4 wmctrl
    dpkg-dev file lintian desktop-file-utils appstream man-db librsvg2-bin python3
    at-spi2-core python3-pyatspi dbus-daemon dbus-bin xclip
    sway mutter xwayland qt6-wayland wtype grim jq stress-ng procps libglib2.0-bin gir1.2-atspi-2.0
    kwin-wayland kwin-style-breeze plasma-wayland-protocols libwayland-dev
)

# Building for Windows (scripts/windows): Debian's mingw-w64 compilers, and Qt's tools for this
# machine with dpkg-source, since Qt for Windows is built here from Debian's qt6-base source
# (scripts/qt-windows.sh); NSIS makes the installer and Python the icon file.
ONDORIA_WINDOWS_PACKAGES=(
    cmake ninja-build dpkg-dev g++-mingw-w64-x86-64-posix qt6-base-dev-tools nsis python3
)

# The Windows suite of scripts/test, on top of the above: Wine to run what is built, with its own
# fonts (only recommended by wine, and without them every control falls back to a serif face),
# and GoogleTest's sources to build for Windows.
ONDORIA_WINDOWS_TEST_PACKAGES=(
    wine fonts-wine googletest
)

# The benchmarks, on top of what building needs (scripts/bench, and scripts/test builds them).
ONDORIA_BENCH_PACKAGES=(
    libbenchmark-dev
)

ondoria_missing_packages() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$package"
        fi
    done
}

ondoria_install_packages() {
    local missing
    # Package names hold no blanks, so plain word splitting reads the list.
    missing=($(ondoria_missing_packages "$@"))
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    ondoria_apt_get update -qq || return 1
    ondoria_apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# Right after a fresh install the automatic updates keep the package manager busy for minutes, so
# the scripts wait for it, as long as this many seconds, before they give up.
ONDORIA_LOCK_WAIT=${ONDORIA_LOCK_WAIT:-600}

# Prints the lock files of dpkg and apt, as apt's configuration places them.
ondoria_package_locks() {
    local lists= archives= status=
    command -v apt-config >/dev/null || return 0
    eval "$(apt-config shell lists Dir::State::Lists/d archives Dir::Cache::Archives/d \
        status Dir::State::status/f)"
    [ -z "$status" ] || printf '%s\n' "${status%/*}/lock-frontend" "${status%/*}/lock"
    [ -z "$lists" ] || printf '%s\n' "${lists%/}/lock"
    [ -z "$archives" ] || printf '%s\n' "${archives%/}/lock"
}

# ondoria_lock_holder FILE: prints which process holds a lock on FILE, nothing when none does.
# dpkg and apt lock with fcntl(), which flock(1) does not see, so the kernel's table is read.
ondoria_lock_holder() {
    local major minor inode pid name
    read -r major minor inode < <(stat -L -c '%Hd %Ld %i' -- "$1" 2>/dev/null) || return 0
    # "1: POSIX  ADVISORY  WRITE 1234 fe:00:131090 0 EOF"; a line with "->" is a process
    # waiting for the lock, not holding it.
    pid=$(awk -v file="$(printf '%02x:%02x:%d' "$major" "$minor" "$inode")" \
        '$2 != "->" && $6 == file { print $5; exit }' /proc/locks 2>/dev/null)
    [ -n "$pid" ] || return 0
    if [ "$pid" -gt 0 ] && name=$(cat "/proc/$pid/comm" 2>/dev/null); then
        echo "process $pid ($name)"
    else
        echo "another process"
    fi
}

# ondoria_busy_lock LOCK...: prints "LOCK is held by ..." for the first lock held, nothing when
# all are free.
ondoria_busy_lock() {
    local lock holder
    for lock in "$@"; do
        holder=$(ondoria_lock_holder "$lock")
        [ -z "$holder" ] || { echo "$lock is held by $holder"; return 0; }
    done
}

# ondoria_wait_for_locks DEADLINE LOCK...: waits until none of the locks is held or bash's
# SECONDS reaches DEADLINE; says once that it waits, and on giving up what held which lock.
ondoria_wait_for_locks() {
    local deadline=$1 busy
    shift
    while busy=$(ondoria_busy_lock "$@") && [ -n "$busy" ]; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "The package manager is still busy after $ONDORIA_LOCK_WAIT seconds: $busy." \
                "Run this again when it has finished." >&2
            return 1
        fi
        if [ -z "${ondoria_told_waiting:-}" ]; then
            echo "Waiting for the package manager ($busy), at most $ONDORIA_LOCK_WAIT seconds ..." >&2
            ondoria_told_waiting=1
        fi
        sleep 1
    done
}

# ondoria_apt_get ARG...: apt-get once the package manager is free. apt-get can wait for dpkg's
# locks itself, but gives up at once on the lists and archives locks (apt 2.6); and another
# program may take a lock between the wait and apt-get, so a refusal while a lock is held is
# tried again, until the wait's time is up.
ondoria_apt_get() {
    local deadline=$((SECONDS + ONDORIA_LOCK_WAIT)) locks status
    mapfile -t locks < <(ondoria_package_locks)
    while :; do
        ondoria_wait_for_locks "$deadline" "${locks[@]}" || return 1
        status=0
        apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" ||
            status=$?
        [ $status -ne 0 ] && [ "$SECONDS" -lt "$deadline" ] &&
            [ -n "$(ondoria_busy_lock "${locks[@]}")" ] || return $status
    done
}

ondoria_jobs() { nproc 2>/dev/null || echo 2; }
