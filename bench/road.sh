#!/usr/bin/env bash
# One pupil's whole road through faecherwahl-run: the pupil of tests/app/scripts/full_road.run from the
# start page through all five pages, then "Drucken": the record saved into a mapped "H:\daten.agn" and the
# three sheets printed into PDF files. Next to it, as the floor, the runner with a script that only shows
# the start page (on the same screen size as the road) and ends, so that the ratio is the road against
# starting Qt and making the pages. The two are run in turn; each road run is checked (exit status, one
# line in daten.agn, three PDF files) before its time counts; each figure is the median of the runs, with
# the CPU time (user and system) beside the wall-clock time, since the machine is shared.
#
#   bench/road.sh [build-dir] [runs]
set -euo pipefail
export LC_ALL=C
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-build}
runs=${2:-10}
runner=$build/faecherwahl-run
road=$(dirname "$0")/../tests/app/scripts/full_road.run
require_built road.sh "build the target faecherwahl-run first" "$runner"

make_run_folder
export HOME=$folder XDG_RUNTIME_DIR=$folder
{
  cat "$road"
  echo "drive H $folder"
  echo "pdf $folder/pdf"
  echo "click Form7.Button2"
  echo "click Form7.Button3"
} >"$folder/road.run"
# The road's screen size, and a command that makes and shows the pages and does nothing else.
{
  grep -m1 '^screen ' "$road" || true
  echo "trace off"
} >"$folder/start.run"

# Prints "milliseconds cpu-milliseconds peak-kilobytes" for one run of the runner on script $1.
measure() {
  : >"$folder/daten.agn"
  rm -rf "$folder/pdf"
  mkdir "$folder/pdf"
  local cpu_before cpu_after
  children_cpu_ms "$folder/times" >"$folder/cpu"
  read -r cpu_before <"$folder/cpu"
  local start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$folder/time" "$runner" "$1" >"$folder/events" 2>"$folder/err" || {
    echo "road.sh: the runner failed on $1:" >&2
    cat "$folder/err" >&2
    tail -n 3 "$folder/events" >&2
    exit 1
  }
  local end=$EPOCHREALTIME
  children_cpu_ms "$folder/times" >"$folder/cpu"
  read -r cpu_after <"$folder/cpu"
  tail -n1 "$folder/time" | awk -v s="$start" -v e="$end" -v c="$((${cpu_after%.*} - ${cpu_before%.*}))" \
    '{ printf "%.1f %.1f %d\n", (e - s) * 1000, c, $1 }'
}

# column $2 (1 wall ms, 2 CPU ms, 3 peak kB) of the runs in file $1, median
med() { cut -d' ' -f"$2" "$1" | median; }

for _ in $(seq 1 "$runs"); do
  measure "$folder/road.run" >>"$folder/road.times"
  lines=$(tr -cd '\n' <"$folder/daten.agn" | wc -c)
  sheets=$(find "$folder/pdf" -name '*.pdf' | wc -l)
  if [ "$lines" -ne 1 ] || [ "$sheets" -ne 3 ]; then
    echo "road.sh: the road saved $lines records and printed $sheets sheets (expected 1 and 3)" >&2
    exit 1
  fi
  measure "$folder/start.run" >>"$folder/start.times"
done

road_ms=$(med "$folder/road.times" 1)
road_cpu=$(med "$folder/road.times" 2)
road_kb=$(med "$folder/road.times" 3)
start_ms=$(med "$folder/start.times" 1)
start_cpu=$(med "$folder/start.times" 2)

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "median of $runs alternate runs each (offscreen)"
printf 'whole road, start page to three PDF sheets:  %s ms, CPU %s ms\n' "$road_ms" "$road_cpu"
printf 'runner showing the first page:               %s ms, CPU %s ms\n' "$start_ms" "$start_cpu"
awk -v r="$road_ms" -v s="$start_ms" 'BEGIN { printf "the road itself (difference):                %.1f ms\n", r - s }'
awk -v r="$road_ms" -v s="$start_ms" -v rc="$road_cpu" -v sc="$start_cpu" \
  'BEGIN { printf "road / first page: %.2f wall, %.2f CPU\n", r / s, rc / sc }'
awk -v kb="$road_kb" 'BEGIN { printf "peak memory of the road:                     %.1f MiB\n", kb / 1024 }'
