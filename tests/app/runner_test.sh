#!/usr/bin/env bash
# Runs every script in the scripts folder through faecherwahl-run and checks its output: NAME.expect
# holds one jq expression per line, evaluated on the array of all events, each of which must give true;
# NAME.status holds the expected exit status (0 when absent).
set -u
runner=$1
dir=$2
failed=0
for script in "$dir"/*.run; do
  name=$(basename "$script" .run)
  out=$(mktemp)
  "$runner" "$script" >"$out" 2>/dev/null
  status=$?
  want=0
  [ -f "$dir/$name.status" ] && want=$(cat "$dir/$name.status")
  if [ "$status" != "$want" ]; then
    echo "FAIL $name: exit status $status, expected $want"; tail -3 "$out"; failed=1
  fi
  if [ -f "$dir/$name.expect" ]; then
    while IFS= read -r expr; do
      [ -z "$expr" ] && continue
      case "$expr" in '#'*) continue ;; esac
      result=$(jq -s "$expr" "$out" 2>&1)
      if [ "$result" != "true" ]; then
        echo "FAIL $name: $expr -> $result"; failed=1
      fi
    done <"$dir/$name.expect"
  fi
  rm -f "$out"
  [ $failed -eq 0 ] && echo "ok   $name"
done
exit $failed
