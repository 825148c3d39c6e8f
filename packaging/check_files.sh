#!/usr/bin/env bash
# Checks the package's files without installing it: the file list, the desktop entry, the
# AppStream metainfo and the manual page with their validators, and lintian on the package.
#   check_files.sh rmanova_<version>_amd64.deb APP_ID
# Exit 77 (skipped) where the package is not built or the judges are not installed.
set -euo pipefail
deb="$1"
id="$2"

# A build without the package skips, unless the caller needs it (scripts/test, right after
# building it).
if [ ! -f "$deb" ]; then
    [ -z "${RMANOVA_PACKAGE_REQUIRED:-}" ] || { echo "no package at $deb" >&2; exit 1; }
    echo "skipped: no package at $deb (scripts/package builds it)"
    exit 77
fi
for tool in dpkg-deb lintian desktop-file-validate appstreamcli man; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

echo "== files"
expected="/usr/bin/rmanova
/usr/share/applications/$id.desktop
/usr/share/doc/rmanova/README.md
/usr/share/doc/rmanova/changelog.gz
/usr/share/doc/rmanova/copyright
/usr/share/icons/hicolor/256x256/apps/$id.png
/usr/share/icons/hicolor/48x48/apps/$id.png
/usr/share/icons/hicolor/scalable/apps/$id.svg
/usr/share/man/man1/rmanova.1.gz
/usr/share/metainfo/$id.metainfo.xml"
actual=$(cd "$root" && find . -type f | sed 's|^\.||' | LC_ALL=C sort)
if [ "$actual" != "$(LC_ALL=C sort <<<"$expected")" ]; then
    diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") >&2 || true
    echo "the package's files differ from the list above (< expected, > in the package)" >&2
    exit 1
fi
fields=$(dpkg-deb -f "$deb" Package Version Architecture Depends Recommends)
echo "$fields"
for dependency in 'libqt6widgets6 (' 'libcups2 (' fonts-ipafont-gothic fonts-ipafont-mincho \
    qt6-translations-l10n; do
    grep -q "^Depends:.* $dependency" <<<"$fields" ||
        { echo "Depends lacks $dependency" >&2; exit 1; }
done
grep -qx 'Recommends: cups-client' <<<"$fields" || { echo "cups-client is not recommended" >&2; exit 1; }
for size in 48 256; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "$size x $size" ||
        { echo "the ${size} px icon is not ${size} x ${size}" >&2; exit 1; }
done

echo "== desktop entry"
desktop-file-validate "$root/usr/share/applications/$id.desktop"
grep -qx 'Exec=rmanova %f' "$root/usr/share/applications/$id.desktop"
grep -qx 'StartupWMClass=rmanova' "$root/usr/share/applications/$id.desktop"

echo "== AppStream metainfo"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"

echo "== manual page"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/rmanova.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }

echo "== lintian"
# Errors fail the check; warnings are listed. Lintian warns when run as root, which says
# nothing about the package.
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$report" ] || echo "$report"
if grep -q '^E:' <<<"$report"; then
    echo "lintian reports errors" >&2
    exit 1
fi
echo "package files: ok"
