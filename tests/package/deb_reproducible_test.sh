#!/usr/bin/env bash
# The package as a distribution would build it: the program carries the hardening Debian applies
# (stack protector, fortified calls, position-independent, relocations read-only and bound at
# start), and lintian finds none of its hardening remarks. Two more builds of the same commit,
# with line tables for debugging, from copies of the sources with other file times in other
# folders, give the same .deb to the byte.
#   deb_reproducible_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2

source "$(dirname "$0")/../shell/scratch.sh"

# The package dates itself; a date from outside would hide a time of packaging left in it.
unset SOURCE_DATE_EPOCH

# package BUILD NAME: makes the .deb of BUILD in $work/NAME and prints its path.
package() {
    (cd "$work" && cpack --config "$1/CPackConfig.cmake" -B "$work/$2" >"$work/$2.log" 2>&1) ||
        fail "cpack: $(cat "$work/$2.log")"
    ls "$work/$2"/*.deb
}

first=$(package "$build" first)

# --- Hardening, in the packaged program.
dpkg-deb -x "$first" "$work/root"
program=$work/root/usr/bin/ondoria
# Read into files first: grep -q leaving a pipe early would fail the pipeline.
readelf -hW "$program" >"$work/header"
readelf -dW "$program" >"$work/dynamic"
readelf -lW "$program" >"$work/segments"
nm -D "$program" >"$work/symbols"
grep -Eq '^ *Type: *DYN' "$work/header" || fail "the program is not position-independent"
grep -Eq 'FLAGS_1.*Flags:.* PIE' "$work/dynamic" ||
    fail "the program is not marked PIE: $(grep FLAGS "$work/dynamic")"
grep -q GNU_RELRO "$work/segments" || fail "the program has no read-only relocations"
grep -Eq '\(BIND_NOW\)|FLAGS_1.*Flags:.* NOW' "$work/dynamic" ||
    fail "the program's symbols are bound lazily: $(grep FLAGS "$work/dynamic")"
grep -q ' U __stack_chk_fail' "$work/symbols" || fail "the program has no stack protector"
# The calls that fortifying would check have sizes the compiler proves, so none calls a *_chk
# function: the commands that compile the program's sources say whether it was fortified.
[ -f "$build/build.ninja" ] || fail "$build was not made with Ninja"
ninja -C "$build" -t commands app/ondoria >"$work/commands"
grep -E -- ' -c [^ ]*\.cpp( |$)' "$work/commands" >"$work/compile" ||
    fail "no commands that compile the program"
while read -r command; do
    level=$(grep -Eo -- ' -O[^ ]*' <<<"$command" | tail -n 1)
    [[ $command == *-D_FORTIFY_SOURCE=[23]* && -n $level && $level != ' -O0' ]] ||
        fail "compiled without fortified calls: $command"
done <"$work/compile"

lintian -I --display-info --fail-on none "$first" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"
! grep -E ' hardening-' "$work/lintian.log" ||
    fail "lintian's remarks on hardening: $(cat "$work/lintian.log")"

# --- The same package from two builds of copies of the sources made now, in folders of other
# paths and names, and with other file times, each placed as a build is to its sources (the
# paths that moc writes run from the build folder to the sources). Both carry line tables for
# debugging (-g1), as a distribution's builds carry debug information: a source path that
# reached them would change the build ID that the stripped program keeps, and so the package.
# The sanitizers write the source paths into the program for their reports, and no shipped
# package is built with them.
if grep -Eq ' U __(asan|ubsan)_' "$work/symbols"; then
    echo "SKIP: the program is built with a sanitizer, which names its sources; hardening PASS"
    exit 77
fi
if ! git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
    echo "SKIP: the sources are no git checkout, to copy as the commit has them; hardening PASS"
    exit 77
fi
source=$(realpath "$source") build=$(realpath "$build")
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

# build_copy NAME COPY BUILD: copies the sources to COPY and builds the program in BUILD with the
# configuration of the build under test, and line tables.
build_copy() {
    local name=$1 copy=$2 copy_build=$3
    mkdir -p "$copy"
    (cd "$source" && git ls-files -z --cached --others --exclude-standard) |
        (cd "$source" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) |
        tar -C "$copy" --touch -xf - || fail "could not copy the sources"
    # The copy shares the history, so the package dates itself with the same commit.
    printf 'gitdir: %s\n' "$(git -C "$source" rev-parse --absolute-git-dir)" >"$copy/.git"
    cmake -S "$copy" -B "$copy_build" -G "$(cache CMAKE_GENERATOR)" \
        -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" \
        -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" \
        -DCMAKE_CXX_FLAGS="$(cache CMAKE_CXX_FLAGS) -g1" \
        -DCMAKE_EXE_LINKER_FLAGS="$(cache CMAKE_EXE_LINKER_FLAGS)" \
        -DONDORIA_MAINTAINER="$(cache ONDORIA_MAINTAINER)" \
        -DONDORIA_BUILD_APP=ON -DONDORIA_BUILD_TESTS=OFF -DONDORIA_BUILD_BENCH=OFF \
        >"$work/$name-configure.log" 2>&1 || fail "configure: $(cat "$work/$name-configure.log")"
    cmake --build "$copy_build" --target ondoria -j 2 >"$work/$name-build.log" 2>&1 ||
        fail "build: $(cat "$work/$name-build.log")"
}
# Each build lies where the build under test does, in relation to its sources.
build_copy one "$work/one$source" "$work/one$build"
build_copy two "$work/two/elsewhere$source" "$work/two/elsewhere$build-again"
# moc reads the forms' headers through Main.h and New.h, and writes other code without them: in
# each build, uic had made them before moc ran, whatever came first on a busy machine.
for copy_build in "$work/one$build" "$work/two/elsewhere$build-again"; do
    for form in Main New; do
        depfile=$(find "$copy_build/app" -name "moc_$form.cpp.d" | head -n 1)
        [ -n "$depfile" ] || fail "no moc output for $form.h in $copy_build"
        grep -q "/ui_$form\.h" "$depfile" ||
            fail "moc read $form.h before uic had made ui_$form.h, in $copy_build"
    done
done
one=$(package "$work/one$build" one)
two=$(package "$work/two/elsewhere$build-again" two)

if ! cmp "$one" "$two" >"$work/cmp.log" 2>&1; then
    # Say what differs: an archive member, a file's date or owner, or a file's bytes, and whether
    # the programs before packaging name the folders they were built in.
    for deb in one two; do
        mkdir "$work/$deb.x"
        (cd "$work/$deb.x" && ar x "$(ls "$work/$deb"/*.deb)")
        ar tv "$(ls "$work/$deb"/*.deb)" >"$work/$deb.x/members"
        tar -tvzf "$work/$deb.x/data.tar.gz" >"$work/$deb.x/files"
        mkdir "$work/$deb.x/data" && tar -C "$work/$deb.x/data" -xzf "$work/$deb.x/data.tar.gz"
    done
    differences=$(diff "$work/one.x/members" "$work/two.x/members"
        diff "$work/one.x/files" "$work/two.x/files"
        diff -rq "$work/one.x/data" "$work/two.x/data"
        true)
    folders=$(for program in "$work/one$build/app/ondoria" "$work/two/elsewhere$build-again/app/ondoria"; do
        echo "$program names its folders $(grep -aoF "$work" "$program" | wc -l) times"
    done)
    fail "two builds of the same commit give different packages: $(cat "$work/cmp.log")
$differences
$folders"
fi
echo PASS
