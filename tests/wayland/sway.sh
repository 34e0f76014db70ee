# The sway driver of session_test.sh: a headless sway with one 1920x1080 output, its XWayland,
# keys through a virtual keyboard (wtype) for Wayland windows and through the X server's test
# keys (xdotool) for X11 windows, and the windows as sway's tree has them.

# start_sway SCALE: starts sway with the output at that scale.
start_sway() {
    # No key repeat: wtype presses and releases each key in a round trip of its own, and on a
    # busy machine the release could come later than the repeat delay, so that the program saw
    # the key twice.
    cat >"$runtime/config" <<END
output HEADLESS-1 resolution 1920x1080 scale $1
input type:keyboard repeat_rate 0
exec printenv DISPLAY >$runtime/display
END
    # In a session of its own, so that its XWayland and whatever it starts end with it.
    in_session WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        setsid sway -c "$runtime/config" >"$work/compositor.log" 2>&1 &
    session_groups+=($!)
    wait_for test -s "$runtime/display" ||
        fail "sway did not start: $(tail -n 5 "$work/compositor.log")"
    WAYLAND_DISPLAY=$(cd "$runtime" && ls wayland-* | grep -v lock | head -n 1)
    SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock)
    DISPLAY=$(cat "$runtime/display")
    export WAYLAND_DISPLAY SWAYSOCK DISPLAY
    output_width=$((1920 / $1)) output_height=$((1080 / $1))
    # A virtual keyboard that stays for the whole session: each wtype brings one of its own, and
    # the seat losing its last keyboard when that one goes would close the program's menus.
    in_session wtype -s 3600000 &
    session_pids+=($!)
}

# What sway's window list tells, on either way.
sway_knows() { echo "way place stacking identity urgent"; }

# The windows in sway's stacking order among floating windows (the last is on top).
sway_windows() {
    as_session swaymsg -t get_tree | jq -r '
        recurse(.nodes[]?, .floating_nodes[]?) | select(.pid != null) |
        [.name // "", .app_id // .window_properties.class // "",
         if .shell == "xwayland" then "x11" else "wayland" end,
         "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)",
         ([if .focused then "active" else empty end, if .urgent then "urgent" else empty end] |
          join(",")),
         (.id | tostring)] | join("|")'
}

# sway_keys key COMBINATION... | type TEXT...: xdotool's words. XWayland takes the keys of a
# second virtual keyboard with the first one's keymap, so X11 windows get theirs through the X
# server instead.
sway_keys() {
    if [ "$way" = xwayland ]; then
        x11_keys "$@"
        return
    fi
    local arguments=() mode= word part
    for word in "$@"; do
        case $word in
        key | type) mode=$word ;;
        *)
            if [ "$mode" = type ]; then
                arguments+=("$word")
                continue
            fi
            # ctrl+a: the modifiers held while the last key is pressed.
            local parts modifiers=()
            IFS=+ read -ra parts <<<"$word"
            for part in "${parts[@]:0:${#parts[@]}-1}"; do
                modifiers+=("$part")
                arguments+=(-M "$part")
            done
            arguments+=(-k "${parts[-1]}")
            for part in "${modifiers[@]}"; do
                arguments+=(-m "$part")
            done
            ;;
        esac
    done
    as_session wtype "${arguments[@]}"
}

sway_activate() { as_session swaymsg "[con_id=$1] focus" >/dev/null; }
sway_close() { as_session swaymsg "[con_id=$1] kill" >/dev/null; }
sway_shoot() { as_session grim "$runtime/shot.png" && cp "$runtime/shot.png" "$1"; }

# sway_activation_policy focus|urgent: what sway does when a window asks to be activated; urgent
# is its default.
sway_activation_policy() { as_session swaymsg "focus_on_window_activation $1" >/dev/null; }
