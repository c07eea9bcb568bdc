#!/usr/bin/env bash
# How many rounds of the planner real-shaped and drawn years take (tests/planning/plan_rounds.cpp): the round
# at which every choice was placed, at which the largest Kursdifferenz met its bound, and at which every
# criterion did ("optimal"), at most ROUNDS rounds (a round is 1,500 steps of each search). Rounds depend on
# the seed alone, not on how busy the machine is; the CPU time per run stands beside them. With a second
# build folder the same years and seeds run there too, one after the other, for a before/after table.
#
#   bench/planning_rounds.sh [build-dir] [before-build-dir] [rounds] [seeds]
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-build}
before=${2:-}
rounds=${3:-150}
seeds=${4:-1}
maker=$build/tests/planning/make_planning_year
require_built planning_rounds.sh "build planning_rounds and make_planning_year" "$maker" "$build/tests/planning/planning_rounds"
[ -z "$before" ] || require_built planning_rounds.sh "build planning_rounds there" "$before/tests/planning/planning_rounds"
make_run_folder
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$folder

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); at most $rounds rounds"
# kind, year seed, pupils
years="echt 1 150
echt 1 200
echt 1 250
echt 2 150
echt 4 216
gezogen 1 200
gezogen 2 200
gezogen 1 250
gezogen 2 250
gezogen 3 250"
while read -r kind year pupils; do
  dir=$folder/$kind-$year-$pupils
  "$maker" "$kind" "$year" "$dir" "$pupils"
  bands=$(cat "$dir/schienen.txt")
  for seed in $(seq 1 "$seeds"); do
    echo "$kind $year, $pupils pupils, $bands bands, seed $seed"
    [ -z "$before" ] || echo "  before: $("$before/tests/planning/planning_rounds" "$dir" "$bands" "$seed" "$rounds")"
    echo "  now:    $("$build/tests/planning/planning_rounds" "$dir" "$bands" "$seed" "$rounds")"
  done
done <<<"$years"
