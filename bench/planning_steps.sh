#!/usr/bin/env bash
# What the planning search's stop check (cancel flag and deadline, the clock read at every step) costs:
# the same steps of one search on a real-shaped year with the check and without any (the floor),
# alternated, medians of wall and CPU time and their ratio.
#
#   bench/planning_steps.sh [build-dir] [pupils] [seed] [steps] [samples]
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-build}
program=$build/tests/planning/planning_engine_steps
require_built planning_steps.sh "build planning_engine_steps" "$program"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen "$program" "${2:-200}" "${3:-1}" "${4:-3000}" "${5:-7}"
