#!/usr/bin/env bash
# Runs full_drive_test.exe on a file system of 1 MiB of its own: a tmpfs mounted in a private mount
# namespace, which needs root (as in CI); elsewhere the test is skipped. Wine opens files in its server, so
# the test has a Wine prefix of its own whose server starts inside the namespace and sees the mount.
#
#   full_drive_test.sh WINE-RUN TEST.exe WORK-DIR
set -euo pipefail
wine_run=$1
test_exe=$2
work=$3

if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null || ! unshare --mount true 2>/dev/null; then
  echo "full_drive_test: needs root and a private mount namespace; skipped"
  exit 77
fi
mkdir -p "$work/drive"
export FW_WINEPREFIX=$work/wineprefix
# The drive as Wine names it: Z: is the root of the Linux file system.
export FW_FULL_DRIVE="Z:$(cd "$work/drive" && pwd | tr / '\\')"
exec unshare --mount --propagation private bash -c '
  set -e
  mount -t tmpfs -o size=1m,mode=0777 faecherwahl-full "$3" || { echo "full_drive_test: cannot mount a tmpfs; skipped"; exit 77; }
  status=0
  "$1" "$2" || status=$?
  wineserver -k 2>/dev/null || true
  exit $status
' full_drive "$wine_run" "$test_exe" "$work/drive"
