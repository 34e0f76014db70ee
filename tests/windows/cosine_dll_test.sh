#!/usr/bin/env bash
# glibc's cos as the program loads it on Windows: a DLL of its own, which a user may replace with
# one built from changed sources. The program imports it by the DLL's own file name; the DLL
# exports exactly what the program imports from it (glibc's other code stays inside, where a
# replacement need not offer it), and is hardened as the program is (ASLR with high entropy,
# DEP).
#   cosine_dll_test.sh PROGRAM.EXE DLL
set -euo pipefail
program=$1
dll=$2
source "$(dirname "$0")/../shell/scratch.sh"

objdump=x86_64-w64-mingw32-objdump
"$objdump" -p "$program" >"$work/program" 2>&1 || fail "$objdump -p $program: $(cat "$work/program")"
"$objdump" -p "$dll" >"$work/dll" 2>&1 || fail "$objdump -p $dll: $(cat "$work/dll")"
name=$(basename "$dll")

# An import table names each DLL ("DLL Name: x.dll"), then, after a heading, one function a line
# (address, hint, name) up to a blank line. Windows compares DLL names without case.
awk -v dll="$name" '
    /^[[:space:]]*DLL Name: / { current = tolower($3) == tolower(dll); heading = 1; next }
    /^[[:space:]]*$/ { current = 0; next }
    current && heading { heading = 0; next }
    current { print $NF }' "$work/program" | sort >"$work/imported"
[ -s "$work/imported" ] ||
    fail "$(basename "$program") imports nothing from $name: $(grep 'DLL Name' "$work/program")"

# The export table's names: "[Ordinal/Name Pointer] Table", then "[   0] name" lines.
sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^[[:space:]]*$/p' "$work/dll" |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort >"$work/exported"
diff "$work/imported" "$work/exported" >"$work/exports.diff" ||
    fail "$name exports other functions than $(basename "$program") imports from it" \
        "(< imported only, > exported only): $(cat "$work/exports.diff")"

characteristics=$(sed -n '/^DllCharacteristics/,/^[^[:space:]]/p' "$work/dll")
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -qw "$flag" <<<"$characteristics" ||
        fail "$name's DllCharacteristics lack $flag: $characteristics"
done
echo "PASS"
