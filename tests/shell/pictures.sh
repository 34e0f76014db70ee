# Pictures on the X screen: a part of the program's client area shot, compared with another, and
# waited for.
[ -z "${pictures_defined:-}" ] || return 0
pictures_defined=1
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# differing A B: sets differing_pixels to the number of pixels in which two pictures differ. A
# picture that cannot be read fails the test rather than count as changed.
differing() {
    local status=0
    differing_pixels=$(compare -metric AE "$1" "$2" null: 2>&1) || status=$?
    [ "$status" -le 1 ] && [[ $differing_pixels =~ ^[0-9.e+]+$ ]] ||
        fail "compare $1 $2: $differing_pixels"
}

# shoot WIDTH HEIGHT X Y FILE: writes a part of the client area, given in the forms' pixels
# (find_client_area), to FILE.
shoot() {
    import -window root -crop "$1x$2+$((client_x + $3))+$((client_y + $4))" +repage "$5" ||
        fail "import could not read the screen"
}

# wait_for_picture WIDTH HEIGHT EXPECTED WHAT: waits until the top-left part of the picture, at
# (8, 8) in the client area, is the expected one; it is drawn some time after the tick that made
# it. WHAT names the picture that did not come.
wait_for_picture() {
    picture_shown() {
        shoot "$1" "$2" 8 8 "$work/shown.png"
        differing "$work/shown.png" "$3"
        [ "$differing_pixels" = 0 ]
    }
    wait_for picture_shown "$@" || fail "$4: $differing_pixels pixels differ (waited $wait_seconds s)"
}
