#!/usr/bin/env bash
# A private CUPS scheduler for the printing tests. Everything it uses lives under one folder;
# the system's own scheduler and configuration are never touched (no cupsctl: it would write
# the system's defaults into the private configuration).
#
#   private_cups.sh configure DIR          folders and configuration under DIR; the test then
#                                          runs: cupsd -f -c DIR/cupsd.conf -s DIR/cups-files.conf
#   private_cups.sh wait-ready DIR         wait until the scheduler answers
#   private_cups.sh add-queue DIR NAME     a PDF queue whose device writes DIR/out/NAME.pdf
#   private_cups.sh set-default DIR NAME
#   private_cups.sh reject DIR NAME        the queue refuses new jobs
#   private_cups.sh remove-queue DIR NAME
#   private_cups.sh wait-jobs DIR NAME     wait until NAME has finished every job
#   private_cups.sh jobs DIR NAME          list every job NAME has had, finished or not
#
# Clients reach the scheduler with CUPS_SERVER=DIR/cups.sock and CUPS_SERVERROOT=DIR. Every
# wait is bounded; a command that times out fails.
set -euo pipefail

command=$1
dir=$2
name=${3:-}
export PATH="/usr/sbin:/usr/bin:/sbin:/bin:$PATH"
export CUPS_SERVER="$dir/cups.sock" CUPS_SERVERROOT="$dir"
unset LPDEST PRINTER

readonly kClientTimeout=30 # seconds for one client command
readonly kPpd=lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd

client() { timeout "$kClientTimeout" "$@"; }

# Runs `check` every 0.2 s until it succeeds; fails after `seconds`.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 5))
    for ((i = 0; i < tries; i++)); do
        if "$@"; then return 0; fi
        sleep 0.2
    done
    echo "private_cups.sh: gave up waiting for: $*" >&2
    return 1
}

scheduler_answers() { [ "$(client lpstat -r 2>/dev/null)" = "scheduler is running" ]; }
no_pending_jobs() { [ -z "$(client lpstat -o "$name" 2>/dev/null)" ]; }

case $command in
configure)
    # Filters run as lp: they must be able to pass through the folder.
    chmod 0755 "$dir"
    mkdir -p "$dir/spool" "$dir/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out"
    chmod 1777 "$dir/tmp"
    cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
    cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
CONF
    ;;
wait-ready)
    wait_for 20 scheduler_answers
    ;;
add-queue)
    client lpadmin -p "$name" -E -v "file://$dir/out/$name.pdf" -m "$kPpd" 2>/dev/null
    ;;
set-default)
    client lpadmin -d "$name"
    ;;
reject)
    client cupsreject "$name"
    ;;
remove-queue)
    client lpadmin -x "$name"
    ;;
wait-jobs)
    wait_for 60 no_pending_jobs
    ;;
jobs)
    client lpstat -W all -o "$name"
    ;;
*)
    echo "usage: $0 configure|wait-ready|add-queue|set-default|reject|remove-queue|wait-jobs|jobs DIR [NAME]" >&2
    exit 2
    ;;
esac
