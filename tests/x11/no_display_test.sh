#!/usr/bin/env bash
# The program started where no window can be opened: no display named, or the one named not
# there. Each case must end with status 1 and two lines that say so and what to set: no abort
# (which would leave a core dump) and none of Qt's advice to reinstall.
#   no_display_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../shell/wait.sh"
# An empty runtime folder: libwayland would otherwise try its wayland-0 socket there.
mkdir -m 700 "$work/runtime"
# A display number no server listens on.
free_display=:$$
while [ -e "/tmp/.X11-unix/X${free_display#:}" ]; do free_display=:$((${free_display#:} + 1)); done

cases=(
    "nothing set|"
    "unreachable X display|DISPLAY=$free_display"
    "unreachable Wayland display|WAYLAND_DISPLAY=$work/runtime/nowhere"
    "both unreachable|DISPLAY=$free_display WAYLAND_DISPLAY=nowhere XDG_SESSION_TYPE=wayland"
    "GNOME session, both unreachable|DISPLAY=$free_display WAYLAND_DISPLAY=nowhere XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=ubuntu:GNOME"
)
failures=0
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    read -r -a variables <<<"${entry#*|}"
    status=0
    # Only what the case sets: no display, platform or Qt settings from the caller.
    (cd "$work" && exec env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work/runtime" \
        ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} "${variables[@]}" \
        timeout "$wait_seconds" "$program") >"$work/out" 2>"$work/err" || status=$?
    problem=
    if [ "$status" -ne 1 ]; then
        problem="exit status $status"
    elif [ "$(wc -l <"$work/err")" -gt 2 ] || [ -s "$work/out" ]; then
        problem="more than the two lines on standard error"
    elif ! grep -q '^ondoria: cannot open a window' "$work/err" ||
        ! grep -q 'set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)' "$work/err"; then
        problem="no message that says what to set"
    elif grep -qi reinstall "$work/err"; then
        problem="advice to reinstall"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL ($name): $problem; the program wrote:" >&2
        cat "$work/out" "$work/err" >&2
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] || exit 1
echo "PASS"
