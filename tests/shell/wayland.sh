# Sourced by the tests that run a Wayland compositor (after tests/shell/scratch.sh): the compositor and
# every client run as an unprivileged user, since sway refuses to run as root, in a runtime folder
# of their own, $runtime. The user must be able to read the programs, and the checkout may lie
# where it cannot (a private temporary folder), so they are copied where it can: session_copy
# PROGRAM... sets copied to the copies.

unset DISPLAY XAUTHORITY WAYLAND_DISPLAY SWAYSOCK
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

# The leak checker's suppressions, too, wherever the checkout lies.
if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]*) ]]; then
    cp "${BASH_REMATCH[1]}" "$work/bin/lsan.supp"
    chmod 644 "$work/bin/lsan.supp"
    LSAN_OPTIONS=${LSAN_OPTIONS/"${BASH_REMATCH[1]}"/"$work/bin/lsan.supp"}
fi

session_copy() {
    cp "$@" "$work/bin/"
    copied=()
    local file
    for file in "$@"; do
        copied+=("$work/bin/$(basename "$file")")
    done
}

# Runs a command as that user, in the session, with nothing from the caller's environment but
# the displays the test has set and the sanitizers' settings. Run in the background, it takes the
# place of the subshell, so that $! is the command's own process.
in_session() {
    exec env -i "${as_user[@]}" env PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
        ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
        ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY="$WAYLAND_DISPLAY"} ${SWAYSOCK:+SWAYSOCK="$SWAYSOCK"} \
        ${DISPLAY:+DISPLAY="$DISPLAY"} ${XAUTHORITY:+XAUTHORITY="$XAUTHORITY"} "$@"
}
# The same in the foreground.
as_session() { (in_session "$@"); }
