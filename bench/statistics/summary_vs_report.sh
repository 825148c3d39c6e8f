#!/usr/bin/env bash
# `rmanova summary` against `rmanova report` as whole processes, on the same worksheet files of
# several kinds of data and sizes (SUBJECTS x 10 conditions), in one run: the time of each
# (hyperfine, side by side, ROUNDS rounds) and the peak resident memory (/usr/bin/time), next
# to the memory budget of a whole run: 1.5 x the file size + 24 bytes per worksheet cell
# ((k + 1)(n + 2)) + 32 MB for the program itself.
#
#   bench/statistics/summary_vs_report.sh [RMANOVA] [SUBJECTS ...]
#
# RMANOVA defaults to build/default/src/ui/rmanova; SUBJECTS to 1000 10000 100000 1000000.
# KINDS chooses the data (default: all six), each value written as a cell of its own:
#   uniform    "ddd.dd", uniform in [0, 1000)
#   normal     two decimals, normal around 50 (SD 10) plus each subject's own offset (SD 10)
#   offset     the same with offsets of SD 1000: the conditions spread far wider than the
#              differences between them, which the rank tests rank
#   places12   12 decimal places, uniform in [0, 1000): "523.123456789012", 16 bytes, more
#              places than the rank tests compare exactly as decimals (decimal_table.h)
#   normal12   12 decimal places of the normal data: 15 bytes
#   places13   13 decimal places, uniform in [0, 1000): 17 bytes, more than a cell holds
#              (cell_store.h): the texts of the worksheet beside its cells
# ROUNDS (default 3) repeats the timing: the machine may be shared, so compare the ratios
# within a round (hyperfine's "ran ... times faster") rather than times across runs, and the
# user and system times, which leave out the waiting for a core.
# The files (CR LF, the same for the same kind and size) are made with awk in a temporary
# folder, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
rmanova=$(realpath "${1:-build/default/src/ui/rmanova}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000 1000000)
read -r -a kinds <<<"${KINDS:-uniform normal offset places12 normal12 places13}"
rounds=${ROUNDS:-3}
conditions=10

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_sheet() { # kind subjects conditions file
    awk -v kind="$1" -v n="$2" -v k="$3" '
    function gauss() { return sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand()) }
    BEGIN {
        srand(n * 31 + k)
        if (kind ~ /normal|offset/) {
            for (r = 0; r < n; ++r) {
                offset[r] = (kind == "offset" ? 1000 : 10) * gauss()
            }
        }
        printf "%d\r\n%d\r\n", k - 1, n
        for (c = 1; c <= k; ++c) {
            printf "label %d\r\n", c
            for (r = 0; r < n; ++r) {
                if (kind == "uniform") {
                    v = int(rand() * 100000)
                    printf "%d.%02d\r\n", v / 100, v % 100
                } else if (kind ~ /^places/) {
                    printf "%.*f\r\n", kind == "places12" ? 12 : 13, rand() * 1000
                } else {
                    printf "%.*f\r\n", kind == "normal12" ? 12 : 2, 50 + offset[r] + 10 * gauss()
                }
            }
        }
    }' >"$4"
}

peak_kb() { # command...
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

printf '%-9s %-8s %9s %8s %10s %11s %10s %10s\n' data subjects cells file_MB \
    report_MB summary_MB budget_MB ratio
for kind in "${kinds[@]}"; do
    for n in "${sizes[@]}"; do
        file="$work/$kind-$n.txt"
        make_sheet "$kind" "$n" "$conditions" "$file"
        ratios=()
        for ((round = 1; round <= rounds; ++round)); do
            log="$work/$kind-$n-$round.log"
            hyperfine -N --warmup 1 --min-runs 5 --style basic \
                --export-json "$work/times.json" \
                -n "report $kind $n" "$rmanova report $file $work/report.txt" \
                -n "summary $kind $n" "$rmanova summary $file" >"$log" 2>&1 || {
                cat "$log"
                exit 1
            }
            # the summary's mean wall time over the report's
            ratios+=("$(python3 -c 'import json, sys
r = json.load(open(sys.argv[1]))["results"]
print("%.2f" % (r[1]["mean"] / r[0]["mean"]))' "$work/times.json")")
            grep -E 'Benchmark|Time' "$log" >>"$work/times.txt"
        done
        cells=$(((conditions + 1) * (n + 2)))
        bytes=$(stat -c %s "$file")
        report=$(peak_kb "$rmanova" report "$file" "$work/report.txt")
        summary=$(peak_kb "$rmanova" summary "$file")
        awk -v kind="$kind" -v n="$n" -v c="$cells" -v b="$bytes" -v r="$report" \
            -v s="$summary" -v ratios="${ratios[*]}" 'BEGIN {
            printf "%-9s %-8d %9d %8.1f %10.1f %11.1f %10.1f %10s\n", kind, n, c, b / 1e6,
                r * 1024 / 1e6, s * 1024 / 1e6, (1.5 * b + 24 * c) / 1e6 + 32, ratios }'
    done
done
echo
echo "ratio: the summary's mean wall time over the report's, one per round"
echo
cat "$work/times.txt"
