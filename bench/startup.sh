#!/usr/bin/env bash
# Start-up to the first shown page, and peak memory, of faecherwahl next to two floors: an empty Qt Widgets
# window (bench_empty_window: what any Qt Widgets program on this machine needs) and the same window with one
# label (bench_label_window: what a program that shows text needs, fontconfig and the first font included),
# all on the offscreen platform, with wall-clock and CPU time, and the ratios to both floors.
#
#   bench/startup.sh [build-dir] [runs]
#
# How it is measured, without changing the program (which reads no configuration of its own): the hook
# library bench_first_page_hook is preloaded (LD_PRELOAD) into the measured process. It installs an event
# filter when the application object is made, waits for the first window to be exposed, lets it paint
# its first frame, and then writes the time since exec, the CPU time of the process and the peak resident
# memory (VmHWM from /proc/self/status) and ends the process at once. The clock starts in the shell right
# before exec ($EPOCHREALTIME, no fork in between), so loading the libraries, the application object,
# building the page and the first paint all count; the CPU time includes the few hundred microseconds of
# the shell before its exec, the same for every program. Polling for a window with xdotool under Xvfb was
# not taken: each poll is a process start of its own, which would blur a figure of a few ten milliseconds.
#
# The three programs are run in turn, after one unmeasured warm-up each (file and font caches), and each
# figure is the median of the runs; the ratios come from the medians of the same run of this script. The
# machine is shared: the load average is printed, and the CPU time is the steadier figure when it is busy.
set -euo pipefail
export LC_ALL=C
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-build}
runs=${2:-11}
hook=$(realpath "$build/bench/libbench_first_page_hook.so" 2>/dev/null || true)
empty=$build/bench/bench_empty_window
label=$build/bench/bench_label_window
app=$build/faecherwahl
require_built startup.sh \
  "build the targets faecherwahl, bench_empty_window, bench_label_window and bench_first_page_hook first" \
  "$hook" "$empty" "$label" "$app"

make_run_folder

# Prints "milliseconds cpu-milliseconds kilobytes" to the first painted page and the same three once what
# the program queued while painting it is done, for one start of the program $1 up to its first shown window.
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
  awk '{ v[$1] = $2 } END { print v["first_page_ms"], v["cpu_ms"], v["peak_kb"], v["settled_ms"], v["settled_cpu_ms"], v["settled_peak_kb"] }' "$report"
}


programs=(empty label app)
declare -A binary=([empty]=$empty [label]=$label [app]=$app)
for name in "${programs[@]}"; do measure "${binary[$name]}" >/dev/null; done
for _ in $(seq 1 "$runs"); do
  for name in "${programs[@]}"; do measure "${binary[$name]}" >>"$folder/$name"; done
done

# column $2 (1 wall ms, 2 CPU ms, 3 peak kB; 4 to 6 the same once settled) of program $1, median
med() { cut -d' ' -f"$2" "$folder/$1" | median; }
range() { cut -d' ' -f"${2:-1}" "$folder/$1" | sort -g | sed -n '1p;$p' | paste -sd' ' | awk '{ printf "%.1f..%.1f", $1, $2 }'; }

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "offscreen platform, median of $runs alternate runs each, after one warm-up each"
printf '%-22s %14s %16s %8s %10s\n' "" "wall ms" "(min..max)" "CPU ms" "peak MiB"
for name in "${programs[@]}"; do
  case $name in empty) title="empty Qt window" ;; label) title="one-label Qt window" ;; app) title="faecherwahl" ;; esac
  printf '%-22s %14.1f %16s %8.1f %10.1f\n' "$title" "$(med "$name" 1)" "($(range "$name"))" "$(med "$name" 2)" \
    "$(awk -v k="$(med "$name" 3)" 'BEGIN { print k / 1024 }')"
done
# faecherwahl makes its other four pages right after the first frame: the figures once they are made.
printf '%-22s %14.1f %16s %8.1f %10.1f\n' "faecherwahl, 5 pages" "$(med app 4)" "($(range app 4))" "$(med app 5)" \
  "$(awk -v k="$(med app 6)" 'BEGIN { print k / 1024 }')"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
for floor in label empty; do
  case $floor in empty) title="empty window" ;; label) title="one-label window" ;; esac
  echo "start-up ratio (faecherwahl / $title): $(ratio "$(med app 1)" "$(med "$floor" 1)") wall, $(ratio "$(med app 2)" "$(med "$floor" 2)") CPU"
  echo "peak memory ratio (faecherwahl / $title): $(ratio "$(med app 3)" "$(med "$floor" 3)")"
done
