#!/usr/bin/env bash
# Start-up to the first shown page, and peak memory, of faecherwahl next to an empty Qt Widgets window
# (bench_empty_window, built here: the floor for any Qt Widgets program on this machine), both on the
# offscreen platform, and the two as ratios.
#
#   bench/startup.sh [build-dir] [runs]
#
# How it is measured, without changing the program (which reads no configuration of its own): the hook
# library bench_first_page_hook is preloaded (LD_PRELOAD) into the measured process. It installs an event
# filter when the application object is made, waits for the first window to be exposed, lets it paint
# its first frame, and then writes the time since exec and the peak resident memory (VmHWM from
# /proc/self/status) and ends the process at once. The clock starts in the shell right before exec
# ($EPOCHREALTIME, no fork in between), so loading the libraries, the application object, building the
# pages and the first paint all count. Polling for a window with xdotool under Xvfb was not taken: each
# poll is a process start of its own, which would blur a figure of a few ten milliseconds.
#
# Both programs are run alternately, after one unmeasured warm-up each (file and font caches), and each
# figure is the median of the runs; the ratios come from the medians of the same run of this script.
# The load average is printed because the machine is shared and a busy machine stretches the times.
set -euo pipefail
export LC_ALL=C

build=${1:-build}
runs=${2:-11}
hook=$(realpath "$build/bench/libbench_first_page_hook.so" 2>/dev/null || true)
empty=$build/bench/bench_empty_window
app=$build/faecherwahl
for file in "$hook" "$empty" "$app"; do
  if [ ! -e "$file" ]; then
    echo "startup.sh: ${file:-the hook library} is missing; build the targets faecherwahl, bench_empty_window and bench_first_page_hook first" >&2
    exit 1
  fi
done

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# Prints "milliseconds kilobytes" for one start of the program $1 up to its first shown window.
measure() {
  local report=$folder/report
  rm -f "$report"
  # The preload is set only in the last shell, so that neither timeout nor bash loads the hook; the
  # single quotes are meant: that shell expands $EPOCHREALTIME right before its exec.
  # shellcheck disable=SC2016
  if ! timeout 60 env QT_QPA_PLATFORM=offscreen HOME="$folder" XDG_RUNTIME_DIR="$folder" FW_BENCH_REPORT="$report" \
      bash -c 'export FW_BENCH_T0=$EPOCHREALTIME LD_PRELOAD=$1; exec "$0"' "$1" "$hook" \
      >"$folder/out" 2>&1 || [ ! -s "$report" ]; then
    echo "startup.sh: $1 did not show a window:" >&2
    cat "$folder/out" >&2
    exit 1
  fi
  awk '$1 == "first_page_ms" { ms = $2 } $1 == "peak_kb" { kb = $2 } END { print ms, kb }' "$report"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure "$empty" >/dev/null
measure "$app" >/dev/null
for _ in $(seq 1 "$runs"); do
  measure "$empty" >>"$folder/empty"
  measure "$app" >>"$folder/app"
done

empty_ms=$(cut -d' ' -f1 "$folder/empty" | median)
empty_kb=$(cut -d' ' -f2 "$folder/empty" | median)
app_ms=$(cut -d' ' -f1 "$folder/app" | median)
app_kb=$(cut -d' ' -f2 "$folder/app" | median)
range() { cut -d' ' -f1 "$1" | sort -g | sed -n '1p;$p' | paste -sd' ' | awk '{ printf "%.1f..%.1f", $1, $2 }'; }

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "offscreen platform, median of $runs alternate runs each, after one warm-up each"
printf '%-22s %14s %16s %12s\n' "" "first page ms" "(min..max)" "peak MiB"
printf '%-22s %14.1f %16s %12.1f\n' "empty Qt window" "$empty_ms" "($(range "$folder/empty"))" "$(awk -v k="$empty_kb" 'BEGIN { print k / 1024 }')"
printf '%-22s %14.1f %16s %12.1f\n' "faecherwahl" "$app_ms" "($(range "$folder/app"))" "$(awk -v k="$app_kb" 'BEGIN { print k / 1024 }')"
awk -v am="$app_ms" -v em="$empty_ms" -v ak="$app_kb" -v ek="$empty_kb" \
  'BEGIN { printf "start-up ratio (faecherwahl / empty window): %.2f\npeak memory ratio (faecherwahl / empty window): %.2f\n", am / em, ak / ek }'
