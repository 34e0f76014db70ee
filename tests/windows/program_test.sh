#!/usr/bin/env bash
# ondoria.exe as a file: a window program (no console opens beside it), hardened as Windows
# programs are (ASLR with high entropy, DEP, the stack protector), with the program's icon and
# its version information among its resources.
#   program_test.sh PROGRAM.EXE
set -euo pipefail
program=$1
source "$(dirname "$0")/../shell/scratch.sh"

objdump=x86_64-w64-mingw32-objdump
"$objdump" -p "$program" >"$work/headers" 2>&1 || fail "$objdump -p: $(cat "$work/headers")"

# "Subsystem  00000002  (Windows GUI)"; 3 would be a console program.
grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]' "$work/headers" ||
    fail "not a window program: $(grep '^Subsystem' "$work/headers")"

# The flags follow the DllCharacteristics line, one a line, indented.
characteristics=$(sed -n '/^DllCharacteristics/,/^[^[:space:]]/p' "$work/headers")
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -qw "$flag" <<<"$characteristics" || fail "DllCharacteristics lacks $flag: $characteristics"
done
# Relocations kept, or the loader could not move the program (ASLR in name only).
grep -q 'Characteristics.*relocations stripped' "$work/headers" &&
    fail "the relocations are stripped: the program cannot be moved"

# The stack protector's checks call into its run time.
grep -q '__stack_chk_fail' "$work/headers" || fail "no stack protector: __stack_chk_fail not imported"

# The resources, as objdump lists them: a type a line at the first level (an icon is type 3, an
# icon group 14, version information 16), its entries a level deeper. One icon for each size of
# the icon set.
resources=$(awk '
    /^[0-9a-f]+   Entry: ID: / { type = $4; sub(",", "", type); types[type] = 1 }
    /^[0-9a-f]+     Entry: / && type == "0x000003" { icons++ }
    END { printf "%s %s %s %d\n", ("0x000003" in types), ("0x00000e" in types),
                                  ("0x000010" in types), icons }' "$work/headers")
[ "$resources" = "1 1 1 6" ] ||
    fail "resources (icon, icon group, version, icons) are $resources, not 1 1 1 6"

# The version information, in the program's strings (UTF-16, as resources keep them).
strings -el "$program" >"$work/strings"
version=$(sed -n 's/^project(Ondoria VERSION \([0-9.]*\) .*/\1/p' \
    "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$version" ] || fail "no version in the project's CMakeLists.txt"
for value in ProductName Ondoria ProductVersion "$version" LegalCopyright 'MIT License'; do
    grep -q -- "$value" "$work/strings" || fail "the version information lacks '$value'"
done
echo "PASS"
