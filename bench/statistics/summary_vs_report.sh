#!/usr/bin/env bash
# `rmanova summary` against `rmanova report` as whole processes, on the same worksheet files of
# 10^3 .. 10^6 subjects x 10 conditions (10^4 .. 10^7 data cells), in one run: the time of each
# (hyperfine, side by side) and the peak resident memory (/usr/bin/time), next to the memory
# budget of a whole run, 1.5 x the file size + 24 bytes per worksheet cell ((k + 1)(n + 2)).
#
#   bench/statistics/summary_vs_report.sh [RMANOVA] [SUBJECTS ...]
#
# RMANOVA defaults to build/default/src/ui/rmanova; SUBJECTS to 1000 10000 100000 1000000.
# The files ("ddd.dd" values, CR LF, the same for the same size) are made with awk in a
# temporary folder, removed at the end. PLACES=12 writes values of 12 decimal places instead,
# more than the rank tests' exact decimal path takes (decimal_table.h): their slower path. On a
# busy machine compare the user and system times hyperfine shows: the wall time includes
# waiting for a core.
set -euo pipefail
cd "$(dirname "$0")/../.."
rmanova=$(realpath "${1:-build/default/src/ui/rmanova}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000 1000000)
conditions=10
places=${PLACES:-2}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_sheet() { # subjects conditions file
    awk -v n="$1" -v k="$2" -v places="$places" 'BEGIN {
        srand(n * 31 + k)
        printf "%d\r\n%d\r\n", k - 1, n
        for (c = 1; c <= k; ++c) {
            printf "label %d\r\n", c
            for (r = 0; r < n; ++r) {
                if (places == 2) {
                    v = int(rand() * 100000)
                    printf "%d.%02d\r\n", v / 100, v % 100
                } else {
                    printf "%.*f\r\n", places, rand() * 1000
                }
            }
        }
    }' >"$3"
}

peak_kb() { # command...
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

printf '%-10s %10s %9s %14s %14s %10s\n' subjects cells file_MB report_peak_MB summary_peak_MB budget_MB
for n in "${sizes[@]}"; do
    file="$work/$n.txt"
    make_sheet "$n" "$conditions" "$file"
    hyperfine -N --warmup 1 --min-runs 5 --style basic \
        -n "report $n" "$rmanova report $file $work/report.txt" \
        -n "summary $n" "$rmanova summary $file" >"$work/$n.log" 2>&1 || {
        cat "$work/$n.log"
        exit 1
    }
    cells=$(((conditions + 1) * (n + 2)))
    bytes=$(stat -c %s "$file")
    report=$(peak_kb "$rmanova" report "$file" "$work/report.txt")
    summary=$(peak_kb "$rmanova" summary "$file")
    awk -v n="$n" -v c="$cells" -v b="$bytes" -v r="$report" -v s="$summary" 'BEGIN {
        printf "%-10d %10d %9.1f %14.1f %15.1f %10.1f\n", n, c, b / 1e6, r * 1024 / 1e6,
            s * 1024 / 1e6, (1.5 * b + 24 * c) / 1e6 }'
    grep -E 'Benchmark|Time|ran|faster' "$work/$n.log" >>"$work/times.txt"
done
echo
cat "$work/times.txt"
