# A private X server for tests, to be sourced. It listens on no network port and admits only clients that
# hold its own cookie, as xvfb-run does; the machine's own display is never used. The display number is
# taken at random from a range far above the ones desktops and xvfb-run use: where the abstract socket
# namespace is shared with other containers, a low number such as :0 may already answer for a foreign
# server, and a client would reach that one instead of ours. With the cookie, such a server refuses us
# and the next number is tried.
# Auto-repeat is off: on a busy machine the time between xdotool's press and release can exceed the repeat
# delay, and a repeated Return would press the next focused button as well. No reset when the last client
# leaves, so that the check below leaving does not race the program's first connection.
#
#   start_private_xvfb WxH DIR  -> 0 when it answers (DISPLAY and XAUTHORITY exported, xvfb_pid set);
#                                  1 otherwise
#   stop_private_xvfb
#   xvfb_report                 -> what is known of the server, for a failure message
#   wait_window TITLE           -> the id of the shown window of exactly this title (0), or 1 after 15 s
#   screenshot_once FILE DELAY  -> the whole screen into FILE after DELAY seconds, unless FILE exists
#   acknowledge_message_box ID  -> Return in the message box ID, and back once it is gone (or after 5 s)
#   same_record_line REAL REF   -> 0 when the one record line of the data file REAL equals REF's apart from
#                                  the date and time; otherwise 1, with both lines as od -c

xvfb_pid=
xvfb_dir=

start_private_xvfb() {
    local size=$1 dir=$2 attempt display
    mkdir -p "$dir"
    xvfb_dir=$dir
    export XAUTHORITY="$dir/Xauthority"
    for attempt in 1 2 3 4 5 6 7 8; do
        display=$((200 + RANDOM % 700))
        # Another test's server (its lock or socket) on the same number: take another.
        if [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; then continue; fi
        rm -f "$XAUTHORITY"
        xauth -q -f "$XAUTHORITY" add ":$display" . "$(mcookie)" 2>/dev/null || return 1
        # Given a number and -displayfd, the server writes the number there once it listens on all its
        # sockets; a server that cannot (the number answers elsewhere) exits instead.
        : >"$dir/display"
        Xvfb ":$display" -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset -r -auth "$XAUTHORITY" \
            3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$display"
        for _ in $(seq 100); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            if [ -s "$dir/display" ] && xdpyinfo >/dev/null 2>&1; then
                return 0
            fi
            sleep 0.1
        done
        stop_private_xvfb
    done
    return 1
}

stop_private_xvfb() {
    [ -n "$xvfb_pid" ] || return 0
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
}

xvfb_report() {
    local state=gone
    [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null && state=running
    echo "X server ${DISPLAY:-?} ($state); its log:"
    [ -n "$xvfb_dir" ] && cat "$xvfb_dir/xvfb.log" 2>/dev/null
}

# Waits until a window of exactly this title is shown; prints its id.
wait_window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

screenshot_once() {
    [ -e "$1" ] && return 0
    sleep "$2"
    import -window root "$1"
}

acknowledge_message_box() {
    xdotool key --window "$1" Return
    # One key per box: a second one would reach the page below.
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^Fächerwahl$' 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
}

same_record_line() {
    # The first two fields are the date and the time of the save.
    cmp -s <(cut -d'#' -f3- "$1") <(cut -d'#' -f3- "$2") && return 0
    echo "the record differs from the runner's:"
    cut -d'#' -f3- "$1" | od -c | head -5
    cut -d'#' -f3- "$2" | od -c | head -5
    return 1
}
