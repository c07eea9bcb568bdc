# faecherwahl-run scripts and their checks, to be sourced by the tests that run such scripts.
#
#   expand_script SCRIPT [DIR]    -> the script on stdout, each line "@ROAD@" replaced by the pupil's road
#                                    from the start page to the summary page, and with DIR each "@DIR@" by DIR
#   check_expect EVENTS EXPECT    -> 0 when every check of EXPECT holds for the events; otherwise 1, with
#                                    "FAIL NAME: EXPRESSION -> RESULT" for each one that does not
#   run_clean RUNNER OUT ERR      -> runs RUNNER on stdin (events into OUT, stderr into ERR) with a temporary
#                                    folder of its own, which it must leave behind empty however the run
#                                    ends (script run out, program ended, halt); returns the runner's status
#                                    and sets left_behind to what it left there (empty when nothing)
#
# An .expect file holds one jq expression a line, evaluated on the array of all events of a run; each must
# give true. Blank lines and lines starting with "#" are left out.

# One road for every test that needs a pupil on the summary page, so that they cannot drift apart.
fw_pupil_road=$(cd "$(dirname "${BASH_SOURCE[0]}")/../summary/scripts" && pwd)/pupil_road.txt

expand_script() {
    local script=$1 line
    while IFS= read -r line || [ -n "$line" ]; do
        if [ "$line" = "@ROAD@" ]; then
            cat "$fw_pupil_road"
        elif [ $# -ge 2 ]; then
            printf '%s\n' "${line//@DIR@/$2}"
        else
            printf '%s\n' "$line"
        fi
    done <"$script"
}

run_clean() {
    local runner=$1 out=$2 err=$3 tmp status
    tmp=$(mktemp -d)
    # Qt's runtime folder, which it would make in the temporary folder and keep there for the account.
    mkdir -p "$tmp.runtime" && chmod 700 "$tmp.runtime"
    TMPDIR=$tmp XDG_RUNTIME_DIR=$tmp.runtime "$runner" - >"$out" 2>"$err"
    status=$?
    # Under Wine its loader keeps a folder of its own there (wine-XXXXXX); the Windows runner's temporary
    # files go to Windows' own temporary folder, so only what is not Wine's counts.
    left_behind=$(ls -A "$tmp" | grep -v '^wine-' | tr '\n' ' ')
    rm -rf "$tmp" "$tmp.runtime"
    return $status
}

check_expect() {
    local events=$1 expect=$2 name expr result failed=0
    name=$(basename "$expect" .expect)
    [ -r "$expect" ] || { echo "FAIL $name: cannot read $expect"; return 1; }
    while IFS= read -r expr || [ -n "$expr" ]; do
        case $expr in '' | '#'*) continue ;; esac
        result=$(jq -s "$expr" "$events" 2>&1)
        [ "$result" = true ] || { echo "FAIL $name: $expr -> $result"; failed=1; }
    done <"$expect"
    return $failed
}
