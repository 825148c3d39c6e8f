#!/usr/bin/env bash
# `rmanova summary` of a factorial design against the one-way `rmanova summary` of the same
# file, as whole processes, in one run: n subjects x 10 conditions read as a 2 x 5 within
# design (--within "角度=2;騒音=5"), on a worksheet file and, when the program reads group
# columns (--between), on a wide CSV whose subjects are in 3 groups of unequal sizes (40, 35
# and 25 %, in no order), against the one-way summary of the same CSV without its group column. The time of each (hyperfine, side by side, with the ratio) and the
# peak resident memory (/usr/bin/time), next to the one-way summary's memory budget,
# 1.5 x the file size + 24 bytes per worksheet cell ((k + 1)(n + 2)) + 32 MB for the program.
#
#   bench/statistics/design_vs_summary.sh [RMANOVA] [SUBJECTS ...]
#
# RMANOVA defaults to build/default/src/ui/rmanova; SUBJECTS to 10000 100000 1000000. The
# files ("ddd.dd" values, the same for the same size) are made with awk in a temporary folder,
# removed at the end. On a busy machine compare the user and system times hyperfine shows: the
# wall time includes waiting for a core.
#
# The design's summary holds its follow-up tests (marginal means, post hoc tables, simple
# effects, multivariate tests): on the worksheet file they are also timed with the pooled error
# term and Tukey's adjustment (the costliest choices), and the mixed model (--missing mixed) on
# the same worksheet with 10 % of its cells blank at random, side by side with the design's
# summary of the complete worksheet. With BEFORE=PROGRAM (a build of the design's summary
# before its follow-ups, as main's was) that program's design summary runs beside them: the
# follow-ups' own cost.
set -euo pipefail
cd "$(dirname "$0")/../.."
rmanova=$(realpath "${1:-build/default/src/ui/rmanova}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
conditions=10
within="角度=2;騒音=5"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_sheet() { # subjects file [blank-fraction]
    awk -v n="$1" -v k="$conditions" -v blank="${3:-0}" 'BEGIN {
        srand(n * 31 + k)
        printf "%d\r\n%d\r\n", k - 1, n
        for (c = 1; c <= k; ++c) {
            printf "label %d\r\n", c
            for (r = 0; r < n; ++r) {
                v = int(rand() * 100000)
                if (blank > 0 && rand() < blank) {
                    printf "\r\n"
                } else {
                    printf "%d.%02d\r\n", v / 100, v % 100
                }
            }
        }
    }' >"$2"
}

make_csv() { # subjects file groups: id, the group when groups is 1, then the conditions
    awk -v n="$1" -v k="$conditions" -v groups="$3" 'BEGIN {
        srand(n * 37 + k)
        printf "id%s", groups ? ",群" : ""
        for (c = 1; c <= k; ++c) {
            printf ",c%d", c
        }
        printf "\n"
        for (r = 1; r <= n; ++r) {
            p = rand()
            printf "s%d", r
            if (groups) {
                printf ",%s", p < 0.40 ? "a" : p < 0.75 ? "b" : "c"
            }
            for (c = 1; c <= k; ++c) {
                v = int(rand() * 100000)
                printf ",%d.%02d", v / 100, v % 100
            }
            printf "\n"
        }
    }' >"$2"
}

peak_kb() { # command...
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

groups=false
if "$rmanova" --help | grep -q -- '--between'; then
    groups=true
fi

printf '%-28s %10s %9s %15s %14s %10s\n' file cells file_MB one_way_peak_MB design_peak_MB budget_MB
compare() { # name one-way-file design-file design-options...
    local name=$1 plain=$2 file=$3
    shift 3
    hyperfine -N --warmup 1 --min-runs 5 --style basic \
        -n "one-way $name" "$rmanova summary $plain" \
        -n "design $name" "$rmanova summary $file $*" >"$work/$name.log" 2>&1 || {
        cat "$work/$name.log"
        exit 1
    }
    cells=$(((conditions + 1) * (subjects + 2)))
    bytes=$(stat -c %s "$plain")
    oneway=$(peak_kb "$rmanova" summary "$plain")
    design=$(peak_kb "$rmanova" summary "$file" "$@")
    awk -v n="$name" -v c="$cells" -v b="$bytes" -v o="$oneway" -v d="$design" 'BEGIN {
        printf "%-28s %10d %9.1f %15.1f %14.1f %10.1f\n", n, c, b / 1e6, o * 1024 / 1e6,
            d * 1024 / 1e6, (1.5 * b + 24 * c) / 1e6 + 32 }'
    grep -E 'Benchmark|Time|ran|faster' "$work/$name.log" >>"$work/times.txt"
}

# The follow-ups' choices and the mixed model, beside the design's summary (and BEFORE's).
follow_ups() { # subjects complete-file blank-file
    local subjects=$1 file=$2 blanks=$3 name="follow_ups_$1"
    local before=()
    if [ -n "${BEFORE:-}" ]; then
        before=(-n "before $name" "$(realpath "$BEFORE") summary $file --within $within")
    fi
    hyperfine -N --warmup 1 --min-runs 5 --style basic "${before[@]}" \
        -n "design $name" "$rmanova summary $file --within $within" \
        -n "pooled, tukey $name" \
        "$rmanova summary $file --within $within --error pooled --adjust tukey" \
        -n "mixed, 10 % blank $name" "$rmanova summary $blanks --within $within --missing mixed" \
        >"$work/$name.log" 2>&1 || {
        cat "$work/$name.log"
        exit 1
    }
    local mixed
    mixed=$(peak_kb "$rmanova" summary "$blanks" --within "$within" --missing mixed)
    printf '%-28s %10s %9s %15s %14.1f %10s\n' "mixed_10%_blank_$subjects" "" "" "" \
        "$(awk -v m="$mixed" 'BEGIN { print m * 1024 / 1e6 }')" ""
    grep -E 'Benchmark|Time|ran|faster|slower' "$work/$name.log" >>"$work/times.txt"
}

for subjects in "${sizes[@]}"; do
    make_sheet "$subjects" "$work/$subjects.txt"
    compare "worksheet_$subjects" "$work/$subjects.txt" "$work/$subjects.txt" --within "$within"
    make_sheet "$subjects" "$work/${subjects}_blanks.txt" 0.1
    follow_ups "$subjects" "$work/$subjects.txt" "$work/${subjects}_blanks.txt"
    if $groups; then
        # the same numbers, without and with the group column
        make_csv "$subjects" "$work/$subjects.csv" 0
        make_csv "$subjects" "$work/${subjects}_groups.csv" 1
        compare "csv_3_groups_$subjects" "$work/$subjects.csv" "$work/${subjects}_groups.csv" \
            --between 群 --within "$within"
    fi
done
echo
cat "$work/times.txt"
