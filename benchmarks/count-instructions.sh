#!/usr/bin/env bash
# Instructions per host sample of processBlock and of the bare oversampler,
# counted by callgrind (repeatable, unlike wall time on a shared machine).
# usage: benchmarks/count-instructions.sh <build-dir> <setting> <stereo|mono> <factor> <block>
set -euo pipefail
bin="$1/benchmarks/zorv_benchmarks"
setting="$2" layout="$3" factor="$4" block="$5"

total() {
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" "$bin" --blocks "$1" "$layout" "$factor" "$block" "$2" > /dev/null 2>&1
    callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
    rm -f "$out"
}

per_sample() {
    local a b
    a=$(total "$1" 20)
    b=$(total "$1" 60)
    echo $(( (b - a) / (40 * block) ))
}

chain=$(per_sample "$setting")
floor=$(per_sample floor)
awk -v c="$chain" -v f="$floor" -v s="$setting" -v l="$layout" -v x="$factor" -v n="$block" \
    'BEGIN { printf "%s %s x%d block %d: %d instructions per sample, floor %d, ratio %.2f\n", s, l, 2^x, n, c, f, c / f }'
