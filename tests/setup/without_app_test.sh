#!/usr/bin/env bash
# Configures the tree with the program off and the tests on: the libraries and the tests that use
# them are there; the program, and the tests that start it or package it, are not. Then without
# Qt as well: the core and its tests are there.
#   without_app_test.sh SOURCE_DIR BUILD_DIR GENERATOR COMPILER
set -euo pipefail
source=$1 build=$2 generator=$3 compiler=$4
source "$(dirname "$0")/../shell/scratch.sh"

rm -rf "$build"
cmake -S "$source" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
    -DONDORIA_BUILD_APP=OFF -DONDORIA_BUILD_TESTS=ON -DONDORIA_BUILD_BENCH=OFF \
    >"$work/configure.log" 2>&1 || fail "configure: $(cat "$work/configure.log")"

# CMake makes a folder for each target it configures.
[ -d "$build/app/CMakeFiles/ondoria_app.dir" ] || fail "the application library is left out"
[ ! -d "$build/app/CMakeFiles/ondoria.dir" ] || fail "the program is configured"

tests=$(ctest --test-dir "$build" -N)
for test in embedded_core window_test soak_test; do
    grep -qw "$test" <<<"$tests" || fail "$test is left out"
done
for test in e2e_test error_box_test deb_test icon_test; do
    ! grep -qw "$test" <<<"$tests" || fail "$test is configured, without the program"
done

# Without Qt too, as a cross build for another processor is: the core's tests alone.
rm -rf "$build"
cmake -S "$source" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
    -DONDORIA_BUILD_APP=OFF -DONDORIA_BUILD_TESTS=ON -DONDORIA_BUILD_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON >"$work/configure.log" 2>&1 ||
    fail "configure without Qt: $(cat "$work/configure.log")"
[ -d "$build/tests/core/CMakeFiles/core_tests.dir" ] || fail "without Qt, core_tests is left out"
tests=$(ctest --test-dir "$build" -N 2>/dev/null)
for test in embedded_core level_probe_; do
    grep -q "$test" <<<"$tests" || fail "without Qt, $test is left out"
done
for test in window_test soak_test without_app_test; do
    ! grep -qw "$test" <<<"$tests" || fail "$test is configured, without Qt"
done
echo PASS
