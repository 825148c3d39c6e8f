#!/usr/bin/env bash
# `rmanova summary --bayes-factor` against `rmanova summary` on the same worksheet, as whole
# processes, in one run: the time of each (hyperfine, side by side) and the peak resident
# memory (/usr/bin/time). The Bayes factor is a quadrature over the sums of squares the one
# pass already has, so it should add a few milliseconds whatever the size.
#
#   bench/statistics/bayes_factor_vs_summary.sh [RMANOVA] [SUBJECTS ...]
#
# RMANOVA defaults to build/default/src/ui/rmanova; SUBJECTS to 1000000 (x 10 conditions). The
# file ("ddd.dd" values with each subject's own level, CR LF; the same for the same size) is
# made with awk in a temporary folder, removed at the end. On a busy machine compare the user
# and system times hyperfine shows: the wall time includes waiting for a core.
set -euo pipefail
cd "$(dirname "$0")/../.."
rmanova=$(realpath "${1:-build/default/src/ui/rmanova}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000)
conditions=10

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_sheet() { # subjects conditions file
    awk -v n="$1" -v k="$2" 'BEGIN {
        srand(n * 17 + k)
        printf "%d\r\n%d\r\n", k - 1, n
        for (r = 0; r < n; ++r) {
            level[r] = int(rand() * 20000)
        }
        for (c = 1; c <= k; ++c) {
            printf "label %d\r\n", c
            for (r = 0; r < n; ++r) {
                v = level[r] + int(rand() * 5000) + 30 * c
                printf "%d.%02d\r\n", v / 100, v % 100
            }
        }
    }' >"$3"
}

peak_kb() { # command...
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

printf '%-10s %10s %17s %22s\n' subjects cells summary_peak_MB bayes_factor_peak_MB
for n in "${sizes[@]}"; do
    sheet="$work/$n.txt"
    make_sheet "$n" "$conditions" "$sheet"
    hyperfine -N --warmup 1 --min-runs 5 --style basic \
        -n "summary $n" "$rmanova summary $sheet" \
        -n "summary --bayes-factor $n" "$rmanova summary $sheet --bayes-factor" \
        >"$work/$n.log" 2>&1 || {
        cat "$work/$n.log"
        exit 1
    }
    summary=$(peak_kb "$rmanova" summary "$sheet")
    bayes=$(peak_kb "$rmanova" summary "$sheet" --bayes-factor)
    awk -v n="$n" -v c="$((n * conditions))" -v s="$summary" -v b="$bayes" 'BEGIN {
        printf "%-10d %10d %17.1f %22.1f\n", n, c, s * 1024 / 1e6, b * 1024 / 1e6 }'
    grep -E 'Benchmark|Time|ran|faster|slower|±' "$work/$n.log" >>"$work/times.txt"
done
echo
cat "$work/times.txt"
