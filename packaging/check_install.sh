#!/usr/bin/env bash
# Installs the package on this machine as a user would, checks the installed program, removes
# it again and checks that nothing of it is left:
#   check_install.sh rmanova_<version>_amd64.deb APP_ID WORKSHEET
#   1. apt-get install ./rmanova_<version>_amd64.deb
#   2. rmanova --version, rmanova summary WORKSHEET, man -w rmanova from the installed files;
#   3. the window from /usr/bin/rmanova WORKSHEET, drawn by Qt's minimal (offscreen) platform,
#      which saves each drawn frame as a PNG: only the main window draws (no error box), and
#      its last frame is the same as that of the program of the build tree given the same
#      file (whose loading the window tests check) and differs from the window without a
#      file;
#   4. apt-get remove rmanova: none of the package's files remain.
# Whatever happens, the machine is put back as it was: the package and anything apt-get
# installed with it are purged. Exit 77 (skipped) when the package is not built, without dpkg,
# or without root or sudo, or when an rmanova package is installed already (it is not touched).
set -euo pipefail
deb=$(realpath -m "$1")
id="$2"
worksheet=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
build_program="$here/../build/package/src/ui/rmanova"

# A build without the package skips, unless the caller needs it (scripts/test, right after
# building it).
if [ ! -f "$deb" ]; then
    [ -z "${RMANOVA_PACKAGE_REQUIRED:-}" ] || { echo "no package at $deb" >&2; exit 1; }
    echo "skipped: no package at $deb (scripts/package builds it)"
    exit 77
fi
command -v dpkg >/dev/null && command -v apt-get >/dev/null || { echo "skipped: no dpkg"; exit 77; }
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "skipped: needs root or sudo"; exit 77; }
    sudo="sudo -n"
fi
installed() { dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' 2>/dev/null | awk '/^ii/ {print substr($0, 4)}' | LC_ALL=C sort; }
if installed | grep -qx rmanova; then
    echo "skipped: an rmanova package is installed on this machine already"
    exit 77
fi

before=$(installed)
work=$(mktemp -d)
restore() {
    local added
    added=$(LC_ALL=C comm -13 <(echo "$before") <(installed) | tr '\n' ' ')
    if [ -n "${added// /}" ]; then
        echo "== restoring: purging $added"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -q $added >/dev/null
    fi
    rm -rf "$work"
}
trap restore EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

echo "== install"
cp "$deb" "$work/"
(cd "$work" && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "./$(basename "$deb")")
version=$(dpkg-deb -f "$deb" Version)

echo "== command line"
[ "$(command -v rmanova)" = /usr/bin/rmanova ] || fail "rmanova is not /usr/bin/rmanova"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/rmanova --version) ||
    fail "rmanova --version"
[ "$out" = "rmanova $version" ] || fail "rmanova --version printed \"$out\", not \"rmanova $version\""
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/rmanova summary "$worksheet") ||
    fail "rmanova summary $worksheet"
[ -n "$out" ] || fail "rmanova summary printed nothing"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/rmanova summary --json "$worksheet")
grep -q '"subjects": *3' <<<"$out" && grep -q '"conditions": *3' <<<"$out" ||
    fail "rmanova summary --json: $out"
[ "$(man -w rmanova)" = /usr/share/man/man1/rmanova.1.gz ] || fail "man -w rmanova: $(man -w rmanova 2>&1)"

echo "== window"
# The last frame the window draws within a few seconds, in the folder $1.
last_frame() {
    local folder="$1"
    shift
    mkdir -p "$folder"
    (cd "$folder" && QT_QPA_PLATFORM=minimal:enable_fonts QT_DEBUG_BACKINGSTORE=1 LC_ALL=C.UTF-8 \
        timeout 5 "$@" >/dev/null 2>&1 || true)
    ls "$folder"/output*.png 2>/dev/null | sort | tail -n 1
}
installed_frame=$(last_frame "$work/installed" /usr/bin/rmanova "$worksheet")
[ -n "$installed_frame" ] || fail "the installed window drew nothing"
# Only the main window drew: a message box (a file that failed to load) has its own size.
for frame in "$work"/installed/output*.png; do
    file "$frame" | grep -q ' 484 x 419,' || fail "a second window appeared: $(file "$frame")"
done
empty_frame=$(last_frame "$work/empty" /usr/bin/rmanova)
cmp -s "$installed_frame" "$empty_frame" && fail "the window with $worksheet looks as it does without it"
if [ -x "$build_program" ]; then
    build_frame=$(last_frame "$work/build" "$build_program" "$worksheet")
    cmp -s "$installed_frame" "$build_frame" ||
        fail "the installed window differs from the build's ($installed_frame, $build_frame)"
fi

echo "== remove"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|')
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -q rmanova
left=""
for f in $files; do
    [ -e "$f" ] && left="$left $f"
done
[ -z "$left" ] || fail "left behind after apt-get remove:$left"
echo "package install: ok"
