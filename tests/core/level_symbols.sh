#!/bin/sh
# Fails when an object built for one vector level defines a symbol outside that level's namespace
# that the linker merges with other objects' copies (weak or unique: an inline function or a
# template instance). The linker could pick that copy, built for the wider instruction set, for
# baseline code or another level too. An object nm cannot read fails as well: a check that read
# nothing proves nothing.
#
#   level_symbols.sh namespace "object;object;..." [namespace "object;..."]...
if [ $# -eq 0 ] || [ $(($# % 2)) -ne 0 ]; then
    echo "usage: level_symbols.sh namespace \"object;...\" [namespace \"object;...\"]..." >&2
    exit 2
fi
status=0
while [ $# -gt 0 ]; do
    namespace=$1
    objects=$2
    shift 2
    if [ -z "$objects" ]; then
        echo "no objects given for $namespace" >&2
        status=1
    fi
    IFS=';'
    for object in $objects; do
        if ! symbols=$(nm -C --defined-only "$object"); then
            echo "nm could not read $object" >&2
            status=1
            continue
        fi
        shared=$(printf '%s\n' "$symbols" | grep -E ' [VWuv] ' | grep -vF " $namespace::")
        if [ -n "$shared" ]; then
            echo "$object defines, outside $namespace:"
            echo "$shared"
            status=1
        fi
    done
    unset IFS
done
exit $status
