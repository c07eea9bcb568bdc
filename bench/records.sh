#!/usr/bin/env bash
# Many runs saving their records into one "daten.agn" at the same moment, as a class does at the end of a
# lesson. Prints how many saves went through, how fast, and how long the longest save kept a pupil waiting
# (from pressing "Drucken" to the last message, with the real 100 ms pauses and no time spent reading
# messages).
#
#   bench/records.sh [build-dir] [processes] [saves-per-process]
#
# The build dir must hold tests/output/record_file_helper (cmake --build <dir> --target record_file_helper).
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-build}
processes=${2:-16}
saves=${3:-50}
helper=$build/tests/output/record_file_helper
require_built records.sh "build the target record_file_helper first" "$helper"

make_run_folder
: >"$folder/daten.agn"

now_ms() { date +%s%3N; }
start=$(( $(now_ms) + 500 ))
pids=()
for writer in $(seq 1 "$processes"); do
  "$helper" stress "$folder" "$writer" "$saves" "$start" >"$folder/out.$writer" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
end=$(now_ms)

lines=$(tr -cd '\n' <"$folder/daten.agn" | wc -c)
cat "$folder"/out.* | awk -v wall_ms=$((end - start)) -v lines="$lines" -v processes="$processes" -v saves="$saves" '
  $1 == "saved"  { saved++; attempts[$4]++; wait = $5 }
  $1 == "failed" { failed++; wait = $4 }
  $1 == "bad" || $1 == "error" { other++; next }
  { total += wait; n++; if (wait > longest) longest = wait }
  END {
    printf "processes             %d x %d saves\n", processes, saves
    printf "saved                 %d (1st attempt %d, 2nd %d, 3rd %d)\n", saved, attempts[1], attempts[2], attempts[3]
    printf "gave up               %d\n", failed
    printf "unexpected reports    %d\n", other
    printf "lines in daten.agn    %d\n", lines
    printf "wall time             %.2f s\n", wall_ms / 1000
    printf "saves per second      %.1f\n", saved / (wall_ms / 1000)
    printf "mean wait per save    %.1f ms\n", n ? total / n / 1000 : 0
    printf "longest wait          %.1f ms\n", longest / 1000
  }'
