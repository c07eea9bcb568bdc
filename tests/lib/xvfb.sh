# A private X server for tests, to be sourced. It takes a free display number (-displayfd) and listens on
# no network port; the machine's own display is never used. Auto-repeat is off: on a busy machine the
# time between xdotool's press and release can exceed the repeat delay, and a repeated Return would press
# the next focused button as well.
#
#   start_private_xvfb WxH DIR  -> 0 when it answers (DISPLAY exported, xvfb_pid set); 1 otherwise
#   stop_private_xvfb

xvfb_pid=

start_private_xvfb() {
    local size=$1 dir=$2 attempt display
    mkdir -p "$dir"
    # -displayfd takes a free number. Where it cannot (a server of another test that started at the same
    # moment holds the socket), a number of our own is taken from a range that nothing else here uses.
    for attempt in 1 2 3 4 5 6; do
        : >"$dir/display"
        if [ "$attempt" -le 2 ]; then
            Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -r 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
        else
            display=$((100 + RANDOM % 800))
            [ -e "/tmp/.X11-unix/X$display" ] && continue
            echo "$display" >"$dir/display"
            Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp -r >"$dir/xvfb.log" 2>&1 &
        fi
        xvfb_pid=$!
        for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
        sleep 0.2
        if [ -s "$dir/display" ] && kill -0 "$xvfb_pid" 2>/dev/null && ! grep -q 'already running' "$dir/xvfb.log"; then
            export DISPLAY=":$(head -n1 "$dir/display")"
            # The server announces its number before it accepts every client; wait until it answers.
            for _ in $(seq 100); do
                kill -0 "$xvfb_pid" 2>/dev/null || break
                xdpyinfo >/dev/null 2>&1 && return 0
                sleep 0.1
            done
        fi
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
