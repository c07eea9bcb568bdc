#!/usr/bin/env bash
# The time limit on large years: faecherwahl-auswertung --blockung --sekunden S on planted years with 15
# choices each (15 bands, the first 3 for advanced courses) from 300 pupils up to the largest year the
# planning takes (2000 pupils, 30 000 choices), and one beyond it (refused at once). Per size the median wall and CPU time beside
# the floor: the same program for the same S on a year of 30 pupils with a band too few, which searches
# its whole time (start, reading, S of search, writing). The runs and the floor alternate; medians.
#
#   bench/planning_limit.sh [build-dir] [repeats] [seconds]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=${1:-build}
repeats=${2:-3}
seconds=${3:-1}
program=$build/faecherwahl-auswertung
maker=$build/tests/planning/make_planning_year
require_built planning_limit.sh "build faecherwahl-auswertung and make_planning_year" "$program" "$maker"
make_run_folder
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$folder

# Runs year $1 with $2 bands; appends "wall cpu exit" to $3.
run() {
  local year=$1 bands=$2 out=$3 code=0
  /usr/bin/time -o "$folder/time" -f '%e %U %S' "$program" --wahlen "$year/wahlen.csv" --blockung --schienen "$bands" \
    --kurse "$year/kurse.csv" --regeln "$year/regeln.csv" --sekunden "$seconds" --csv "$year/aus" >"$folder/out" 2>&1 || code=$?
  tail -n1 "$folder/time" | awk -v c="$code" '{ printf "%.2f %.2f %s\n", $1, $2 + $3, c }' >>"$out"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); --sekunden $seconds, $repeats runs each, medians"
"$maker" geplant 1 "$folder/floor-year" 30
for pupils in 300 1000 2000 2001; do
  year=$folder/gross-$pupils
  "$maker" gross 1 "$year" "$pupils"
  : >"$folder/runs"
  : >"$folder/floor"
  for _ in $(seq 1 "$repeats"); do
    run "$folder/floor-year" 10 "$folder/floor"
    run "$year" 15 "$folder/runs"
  done
  wall=$(awk '{ print $1 }' "$folder/runs" | median)
  floor=$(awk '{ print $1 }' "$folder/floor" | median)
  printf '%s pupils, %s choices: exit %s; %s s wall, %s s CPU; floor %s s wall, %s s CPU; ratio %s\n' \
    "$pupils" "$(($(wc -l <"$year/wahlen.csv") - 1))" "$(awk '{ print $3 }' "$folder/runs" | sort -u | tr '\n' ' ' | sed 's/ $//')" \
    "$wall" "$(awk '{ print $2 }' "$folder/runs" | median)" "$floor" "$(awk '{ print $2 }' "$folder/floor" | median)" \
    "$(awk -v a="$wall" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')"
done
