#!/usr/bin/env bash
# One pupil's whole road through faecherwahl-run: the pupil of tests/app/scripts/full_road.run from the
# start page through all five pages, then "Drucken": the record saved into a mapped "H:\daten.agn" and the
# three sheets printed into PDF files. Next to it the runner showing only the start page and ending, so
# that the difference is the road itself rather than starting Qt. Each run is checked (exit status, one
# line in daten.agn, three PDF files) before its time counts; each figure is the best of the runs.
#
#   bench/road.sh [build-dir] [runs]
set -euo pipefail
export LC_ALL=C

build=${1:-build}
runs=${2:-10}
runner=$build/faecherwahl-run
road=$(dirname "$0")/../tests/app/scripts/full_road.run
if [ ! -x "$runner" ]; then
  echo "road.sh: $runner is missing; build the target faecherwahl-run first" >&2
  exit 1
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export HOME=$folder XDG_RUNTIME_DIR=$folder
{
  cat "$road"
  echo "drive H $folder"
  echo "pdf $folder/pdf"
  echo "click Form7.Button2"
  echo "click Form7.Button3"
} >"$folder/road.run"
: >"$folder/start.run"

# Prints "milliseconds peak-kilobytes" for one run of the runner on script $1.
measure() {
  : >"$folder/daten.agn"
  rm -rf "$folder/pdf"
  mkdir "$folder/pdf"
  local start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$folder/time" "$runner" "$1" >"$folder/events" 2>"$folder/err" || {
    echo "road.sh: the runner failed on $1:" >&2
    cat "$folder/err" >&2
    tail -n 3 "$folder/events" >&2
    exit 1
  }
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" -v kb="$(tail -n1 "$folder/time")" 'BEGIN { printf "%.1f %d\n", (e - s) * 1000, kb }'
}

best() { sort -g | head -n1; }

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

road_ms=$(best <"$folder/road.times" | cut -d' ' -f1)
road_kb=$(sort -g -k2 "$folder/road.times" | tail -n1 | cut -d' ' -f2)
start_ms=$(best <"$folder/start.times" | cut -d' ' -f1)

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "best of $runs runs each (offscreen)"
printf 'whole road, start page to three PDF sheets:  %s ms\n' "$road_ms"
printf 'runner showing the start page only:          %s ms\n' "$start_ms"
awk -v r="$road_ms" -v s="$start_ms" 'BEGIN { printf "the road itself (difference):                %.1f ms\n", r - s }'
awk -v kb="$road_kb" 'BEGIN { printf "peak memory of the road:                     %.1f MiB\n", kb / 1024 }'
