#!/usr/bin/env bash
# Runs every script in the scripts folder through faecherwahl-run and checks its output: NAME.expect
# holds one jq expression per line, evaluated on the array of all events, each of which must give true;
# NAME.status holds the expected exit status (0 when absent). A line "@ROAD@" stands for the pupil's road
# to the summary page (tests/lib/expect.sh).
set -u
runner=$1
dir=$2
. "$(dirname "$0")/../lib/expect.sh"
failed=0
for script in "$dir"/*.run; do
  name=$(basename "$script" .run)
  out=$(mktemp)
  run_clean "$runner" "$out" /dev/null < <(expand_script "$script")
  status=$?
  [ -z "$left_behind" ] || { echo "FAIL $name: the run left ${left_behind}in its temporary folder"; failed=1; }
  want=0
  [ -f "$dir/$name.status" ] && want=$(cat "$dir/$name.status")
  if [ "$status" != "$want" ]; then
    echo "FAIL $name: exit status $status, expected $want"; tail -3 "$out"; failed=1
  fi
  if [ -f "$dir/$name.expect" ]; then
    check_expect "$out" "$dir/$name.expect" || failed=1
  fi
  rm -f "$out"
  [ $failed -eq 0 ] && echo "ok   $name"
done
exit $failed
