#!/usr/bin/env bash
# Start-up of the Windows programs under Wine: faecherwahl.exe to its first painted page next to an empty Qt
# window built the same way (bench_empty_window.exe), both on the Windows platform plugin in Wine on a
# private Xvfb, alternately, medians, and the ratio. The first painted window is noted by the generic
# plugin bench_first_page_plugin, which Qt loads for "-plugin firstpage"; the clock starts right before
# Wine is started, so Wine's own start counts for both. CPU time (user + system of the Wine process, the
# shared wineserver aside) stands beside the wall time, since the machine is shared.
#
#   bench/wine-startup.sh [windows-build-dir] [runs]
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build-windows}" && pwd)
runs=${2:-7}
for file in "$build/faecherwahl.exe" "$build/bench_empty_window.exe" "$build/generic/bench_first_page_plugin.dll"; do
  [ -e "$file" ] || { echo "wine-startup.sh: $file is missing; run make windows first" >&2; exit 1; }
done
folder=$(mktemp -d)
. "$here/../tests/lib/xvfb.sh"
trap 'stop_private_xvfb; rm -rf "$folder"' EXIT
start_private_xvfb 1024x768 "$folder/x" >/dev/null || { echo "wine-startup.sh: no Xvfb: $(xvfb_report)" >&2; exit 1; }
# The prefix is made and Wine's server kept running before the first measured start.
# A prefix of its own (as the window test has): Wine's desktop process takes the display of the first program.
export FW_WINEPREFIX=$build/wineprefix-window
"$here/../scripts/wine-run" "$build/bench_empty_window.exe" -plugin firstpage >/dev/null 2>&1 || true
export WINEPREFIX=$FW_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wineserver -p 60 2>/dev/null || true

# Prints "milliseconds cpu_milliseconds kilobytes" for one start of $1.
measure() {
  local report=$folder/report
  rm -f "$report"
  # shellcheck disable=SC2016
  /usr/bin/time -f '%U %S' -o "$folder/cpu" env FW_BENCH_REPORT="$report" \
    bash -c 'export FW_BENCH_T0=$EPOCHREALTIME; exec wine "$0" -plugin firstpage' "$1" >/dev/null 2>&1 || true
  [ -s "$report" ] || { echo "wine-startup.sh: $1 showed no window" >&2; exit 1; }
  awk -v cpu="$(tail -n1 "$folder/cpu")" '{ sub(/\r$/, "") } $1 == "first_page_ms" { ms = $2 } $1 == "peak_kb" { kb = $2 }
    END { split(cpu, c, " "); print ms, (c[1] + c[2]) * 1000, kb }' "$report"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure "$build/bench_empty_window.exe" >/dev/null
measure "$build/faecherwahl.exe" >/dev/null
for _ in $(seq 1 "$runs"); do
  measure "$build/bench_empty_window.exe" >>"$folder/empty"
  measure "$build/faecherwahl.exe" >>"$folder/app"
done
col() { cut -d' ' -f"$2" "$folder/$1" | median; }
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Wine $(wine --version 2>/dev/null), Xvfb 1024x768, median of $runs alternate runs each, after one warm-up each"
printf '%-26s %12s %10s %10s\n' "" "wall ms" "CPU ms" "peak MiB"
printf '%-26s %12.0f %10.0f %10.1f\n' "empty Qt window (Wine)" "$(col empty 1)" "$(col empty 2)" "$(awk -v k="$(col empty 3)" 'BEGIN { print k / 1024 }')"
printf '%-26s %12.0f %10.0f %10.1f\n' "faecherwahl.exe (Wine)" "$(col app 1)" "$(col app 2)" "$(awk -v k="$(col app 3)" 'BEGIN { print k / 1024 }')"
awk -v a="$(col app 1)" -v e="$(col empty 1)" -v ac="$(col app 2)" -v ec="$(col empty 2)" \
  'BEGIN { printf "start-up ratio under Wine (faecherwahl.exe / empty window): wall %.2f, CPU %.2f\n", a / e, ac / ec }'

# The coordinator's command line through its console twin: faecherwahl-auswertung.com starts the GUI program
# faecherwahl-auswertung.exe and passes its output on, so a call costs one more Windows process. Both print the
# help and end; the .exe called directly is the floor. CPU time counts the Wine processes started for the call
# (the .com's child is a Wine process of its own, a child of the one measured).
for file in "$build/faecherwahl-auswertung.exe" "$build/faecherwahl-auswertung.com"; do
  [ -e "$file" ] || { echo "wine-startup.sh: $file is missing; run make windows first" >&2; exit 1; }
done
command_line() { # PROGRAM -> "milliseconds cpu_milliseconds"
  local t0 t1
  t0=$EPOCHREALTIME
  /usr/bin/time -f '%U %S' -o "$folder/cpu" wine "$1" --help >/dev/null 2>&1 || true
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" -v cpu="$(tail -n1 "$folder/cpu")" 'BEGIN { split(cpu, c, " "); print (b - a) * 1000, (c[1] + c[2]) * 1000 }'
}
command_line "$build/faecherwahl-auswertung.exe" >/dev/null
command_line "$build/faecherwahl-auswertung.com" >/dev/null
for _ in $(seq 1 "$runs"); do
  command_line "$build/faecherwahl-auswertung.exe" >>"$folder/exe"
  command_line "$build/faecherwahl-auswertung.com" >>"$folder/com"
done
echo
printf '%-34s %12s %10s\n' "--help under Wine" "wall ms" "CPU ms"
printf '%-34s %12.0f %10.0f\n' "faecherwahl-auswertung.exe" "$(col exe 1)" "$(col exe 2)"
printf '%-34s %12.0f %10.0f\n' "faecherwahl-auswertung.com" "$(col com 1)" "$(col com 2)"
awk -v a="$(col com 1)" -v e="$(col exe 1)" -v ac="$(col com 2)" -v ec="$(col exe 2)" \
  'BEGIN { printf "console twin ratio (.com / .exe): wall %.2f, CPU %.2f\n", a / e, ac / ec }'
