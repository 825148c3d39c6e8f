#!/usr/bin/env bash
# `rmanova summary --missing mixed` on a worksheet with 10 % of its cells empty at random
# against `rmanova summary` on the same worksheet complete, as whole processes, in one run:
# the time of each (hyperfine, side by side) and the peak resident memory (/usr/bin/time), for
# 10^4 .. 10^6 subjects x 10 conditions. The mixed model's summary also fits the model to every
# value and computes the other tables on the subjects without an empty cell (about 35 % of
# them at 10 conditions).
#
#   bench/statistics/mixed_vs_summary.sh [RMANOVA] [SUBJECTS ...]
#
# RMANOVA defaults to build/default/src/ui/rmanova; SUBJECTS to 10000 100000 1000000. The
# files ("ddd.dd" values, CR LF; the same for the same size) are made with awk in a temporary
# folder, removed at the end. On a busy machine compare the user and system times hyperfine
# shows: the wall time includes waiting for a core.
set -euo pipefail
cd "$(dirname "$0")/../.."
rmanova=$(realpath "${1:-build/default/src/ui/rmanova}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
conditions=10

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_sheet() { # subjects conditions missing-fraction file
    awk -v n="$1" -v k="$2" -v missing="$3" 'BEGIN {
        srand(n * 31 + k)
        printf "%d\r\n%d\r\n", k - 1, n
        for (c = 1; c <= k; ++c) {
            printf "label %d\r\n", c
            for (r = 0; r < n; ++r) {
                v = int(rand() * 100000)
                if (rand() < missing) {
                    printf "\r\n"
                } else {
                    printf "%d.%02d\r\n", v / 100, v % 100
                }
            }
        }
    }' >"$4"
}

peak_kb() { # command...
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

printf '%-10s %10s %17s %15s\n' subjects cells summary_peak_MB mixed_peak_MB
for n in "${sizes[@]}"; do
    complete="$work/$n.txt"
    gaps="$work/$n-gaps.txt"
    make_sheet "$n" "$conditions" 0 "$complete"
    make_sheet "$n" "$conditions" 0.1 "$gaps"
    hyperfine -N --warmup 1 --min-runs 5 --style basic \
        -n "summary $n" "$rmanova summary $complete" \
        -n "summary --missing mixed $n" "$rmanova summary $gaps --missing mixed" \
        >"$work/$n.log" 2>&1 || {
        cat "$work/$n.log"
        exit 1
    }
    summary=$(peak_kb "$rmanova" summary "$complete")
    mixed=$(peak_kb "$rmanova" summary "$gaps" --missing mixed)
    awk -v n="$n" -v c="$((n * conditions))" -v s="$summary" -v m="$mixed" 'BEGIN {
        printf "%-10d %10d %17.1f %15.1f\n", n, c, s * 1024 / 1e6, m * 1024 / 1e6 }'
    grep -E 'Benchmark|Time|ran|faster|slower' "$work/$n.log" >>"$work/times.txt"
done
echo
cat "$work/times.txt"
