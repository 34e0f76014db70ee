#!/usr/bin/env bash
# Fails when an object that runs on every x86-64 processor (everything outside the per-level
# kernels) holds an AVX, AVX2, AVX-512 or FMA instruction, or another VEX- or EVEX-encoded one:
# a stray compiler flag or intrinsic there would crash the program on a processor without it,
# before detection has any say.
#
#   baseline_instructions.sh "object;object;..."
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

IFS=';' read -ra objects <<<"${1:-}"
[ ${#objects[@]} -gt 0 ] || fail "no objects given"

# Reads objdump's AT&T listing on standard input and prints the offending lines: ymm or zmm
# registers, AVX-512 mask registers, and the VEX-encoded mnemonics (every one starting with v but
# the virtualisation instructions and verr/verw, and the BMI ones on general registers).
find_wide() {
    awk -F '\t' '
        BEGIN {
            legacy = "^(verr|verw|vmcall|vmclear|vmfunc|vmlaunch|vmload|vmmcall|vmptrld|" \
                     "vmptrst|vmread|vmresume|vmrun|vmsave|vmwrite|vmxoff|vmxon)$"
            bmi = "^(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx)[lq]?$"
            prefix = "^(rep|repz|repe|repnz|repne|lock|notrack|bnd|data16|addr32|[c-gs]s)$"
        }
        # An instruction line: "  offset:<TAB>mnemonic operands" (the bytes are left out).
        /^ *[0-9a-f]+:\t/ {
            text = $2
            n = split(text, words, " ")
            i = 1
            while (i < n && words[i] ~ prefix) i++
            mnemonic = words[i]
            if (text ~ /%[yz]mm[0-9]/ || text ~ /%k[0-7]([^0-9]|$)/ ||
                (mnemonic ~ /^v/ && mnemonic !~ legacy) || mnemonic ~ bmi) {
                print "  " $0
            }
        }'
}

status=0
for object in "${objects[@]}"; do
    [ -f "$object" ] || fail "$object does not exist"
    listing=$(objdump -d --no-show-raw-insn "$object") || fail "objdump failed on $object"
    # Every object given holds code; a listing without one instruction is one this script
    # cannot read (or bytecode of a link-time optimised build), not a clean object.
    grep -qP '^ *[0-9a-f]+:\t' <<<"$listing" || fail "no instruction read from $object"
    wide=$(find_wide <<<"$listing")
    if [ -n "$wide" ]; then
        echo "$object holds instructions beyond the baseline:"
        head -n 20 <<<"$wide"
        status=1
    fi
done
[ $status -ne 0 ] || echo "PASS: ${#objects[@]} objects hold no AVX, AVX2, AVX-512 or FMA instruction"
exit $status
