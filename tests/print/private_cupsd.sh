# A private print server for tests, to be sourced: its own configuration, spool and socket under a work
# folder, with a cups-pdf queue "PDF" as its default printer. The machine's own printers and print server
# are never touched: every client call reaches the private server through CUPS_SERVER.
#
#   start_private_cupsd WORK   -> 0 when running (CUPS_SERVER exported); 1 with cups_skip_reason set
#   wait_private_jobs          -> 0 when no job is left; 1 when the queue stopped or time ran out
#   count_private_pdfs         -> how many files this server's queue has written so far (left in place)
#   move_private_pdfs DEST     -> moves what this server's queue has written so far into DEST
#   collect_private_pdfs DEST N -> waits until N files of this server are in DEST (0), or gives up (1)
#   stop_private_cupsd

cups_skip_reason=
private_cupsd_pid=
private_cupsd_work=

start_private_cupsd() {
    local work=$1
    [ "$(id -u)" -eq 0 ] || { cups_skip_reason="the cups-pdf backend runs only under a cupsd started as root"; return 1; }
    [ -x /usr/sbin/cupsd ] || { cups_skip_reason="no cupsd (package cups)"; return 1; }
    [ -e /usr/lib/cups/backend/cups-pdf ] || { cups_skip_reason="no cups-pdf backend (package printer-driver-cups-pdf)"; return 1; }
    for tool in lpadmin lpstat; do
        command -v $tool >/dev/null || { cups_skip_reason="no $tool"; return 1; }
    done
    private_cupsd_work=$work
    rm -rf "$work"
    mkdir -p "$work"/{conf/ppd,spool,cache,state,log,tmp,out,home}
    local socket=$work/cups.sock
    # The filters run as the user lp: they reach the spool through these folders and write into tmp.
    chmod 755 "$work" "$(dirname "$work")"
    chgrp lp "$work/tmp" && chmod 1770 "$work/tmp"
    cat >"$work/conf/cupsd.conf" <<CONF
Listen $socket
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$work/conf/cups-files.conf" <<CONF
ServerRoot $work/conf
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
SystemGroup root
Printcap $work/state/printcap
CONF
    # cups-pdf reads only the machine's /etc/cups/cups-pdf.conf and writes into its "Out" folder, by default
    # ~/PDF of the user who printed. Files of this server are told apart by time and moved away.
    local out_setting
    out_setting=$(sed -n 's/^Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -1)
    out_setting=${out_setting:-'${HOME}/PDF'}
    export CUPS_PDF_OUT_DIR=${out_setting//'${HOME}'/$(getent passwd "$(id -un)" | cut -d: -f6)}
    touch "$work/started"
    /usr/sbin/cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" &
    private_cupsd_pid=$!
    export CUPS_SERVER=$socket
    for _ in $(seq 50); do
        [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && break
        kill -0 "$private_cupsd_pid" 2>/dev/null || { cups_skip_reason="cupsd did not start"; return 1; }
        sleep 0.2
    done
    lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o TitlePref=1 &&
        lpadmin -d PDF || { cups_skip_reason="cannot set up the cups-pdf queue"; return 1; }
}

wait_private_jobs() {
    for _ in $(seq 240); do
        [ -z "$(lpstat -W not-completed -o 2>/dev/null)" ] && return 0
        # A filter failure stops the queue, and its jobs would wait for ever.
        lpstat -p PDF 2>/dev/null | grep -q disabled && return 1
        sleep 0.5
    done
    return 1
}

# cups-pdf's files of this server, with the given find actions; older files in its folder are not ours.
find_private_pdfs() {
    [ -d "$CUPS_PDF_OUT_DIR" ] || return 0
    find "$CUPS_PDF_OUT_DIR" -maxdepth 1 -name '*-job_*.pdf' -newer "$private_cupsd_work/started" "$@"
}

# Counting leaves the files where they are: a job still running writes its file there.
count_private_pdfs() {
    find_private_pdfs -printf . | wc -c
}

move_private_pdfs() {
    find_private_pdfs -exec mv -t "$1" {} +
}

collect_private_pdfs() {
    local dest=$1 want=$2
    for _ in $(seq 120); do
        wait_private_jobs
        move_private_pdfs "$dest"
        [ "$(ls "$dest" | wc -l)" -ge "$want" ] && return 0
        sleep 0.5
    done
    return 1
}

stop_private_cupsd() {
    [ -n "$private_cupsd_pid" ] || return 0
    kill "$private_cupsd_pid" 2>/dev/null
    wait "$private_cupsd_pid" 2>/dev/null
    private_cupsd_pid=
}
