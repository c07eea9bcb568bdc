# A private X server for tests, to be sourced. It takes a free display number (-displayfd) and listens on
# no network port; the machine's own display is never used.
#
#   start_private_xvfb WxH DIR  -> 0 when it answers (DISPLAY exported, xvfb_pid set); 1 otherwise
#   stop_private_xvfb

xvfb_pid=

start_private_xvfb() {
    local size=$1 dir=$2
    mkdir -p "$dir"
    : >"$dir/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
    [ -s "$dir/display" ] || return 1
    export DISPLAY=":$(head -n1 "$dir/display")"
    # The server announces its number before it accepts every client; wait until it answers.
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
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
