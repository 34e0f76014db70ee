# The KWin driver of session_test.sh: a headless KWin (Plasma's compositor) with a virtual
# 1920x1080 output and its XWayland, keys through KWin's fake-input protocol for windows of
# either way, and the windows, their activation and screenshots through KWin's scripting and
# screenshot interfaces over D-Bus.

# start_kwin SCALE: starts KWin with the output at that scale.
start_kwin() {
    # The installed binary carries file capabilities, which a container refuses to grant
    # ("Operation not permitted"); a copy has none.
    cp /usr/bin/kwin_wayland "$work/bin/kwin_wayland"
    # The virtual output is given in logical pixels. The program it starts when it is ready
    # tells which display its XWayland has.
    in_session KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        setsid "$work/bin/kwin_wayland" --virtual --width $((1920 / $1)) --height $((1080 / $1)) \
        --scale "$1" --xwayland --socket kwin-test --no-lockscreen --no-global-shortcuts \
        --no-kactivities "sh -c 'printenv DISPLAY >$runtime/display'" \
        >"$work/compositor.log" 2>&1 &
    session_groups+=($!)
    wait_for test -s "$runtime/display" ||
        fail "KWin did not start: $(tail -n 5 "$work/compositor.log")"
    WAYLAND_DISPLAY=kwin-test
    DISPLAY=$(cat "$runtime/display")
    export WAYLAND_DISPLAY DISPLAY
    output_width=$((1920 / $1)) output_height=$((1080 / $1))

    start_server kwin /usr/bin/python3 "$tools/kwin.py" serve
}

kwin_knows() { echo "way place stacking identity urgent minimize"; }
kwin_windows() { ask kwin windows; }
kwin_keys() { as_session "$tools/fake_input" "$@"; }
kwin_activate() { ask kwin do "$1" "workspace.activeClient = window"; }
kwin_close() { ask kwin do "$1" "window.closeWindow()"; }
kwin_minimize() { ask kwin do "$1" "window.minimized = true"; }
kwin_shoot() { ask kwin shoot "$runtime/shot.png" && cp "$runtime/shot.png" "$1"; }
