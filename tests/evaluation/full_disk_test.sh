#!/usr/bin/env bash
# Exports to a full disk: a tmpfs of 256 KiB of its own, mounted in a private mount namespace (needs root,
# as in CI; elsewhere the test is skipped). The program must end with exit 2 naming the file and the German
# reason, leave the earlier exports of the same names as they were, and leave no cut or temporary file.
#
#   full_disk_test.sh MAKE-COLLECTION WORK-DIR PROGRAM [ARGS...]
set -euo pipefail
maker=$1
work=$2
shift 2

if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null || ! unshare --mount true 2>/dev/null; then
  echo "full_disk_test: needs root and a private mount namespace; skipped"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work/drive"
"$maker" 2000 7 "$work/daten.agn"
exec unshare --mount --propagation private bash -c '
  set -u
  work=$1
  shift
  drive=$work/drive
  mount -t tmpfs -o size=256k,mode=0777 faecherwahl-full "$drive" || { echo "full_disk_test: cannot mount a tmpfs; skipped"; exit 77; }
  failed=0
  fail() { echo "FAIL: $*"; failed=1; }
  mkdir "$drive/csv"
  printf "alt\r\n" >"$drive/csv/schueler.csv"
  printf "alt" >"$drive/bericht.pdf"

  # The pupils list does not fit.
  status=0
  LC_ALL=C "$@" "$work/daten.agn" --csv "$drive/csv" >"$work/out1" 2>"$work/err1" || status=$?
  [ $status = 2 ] || fail "CSV to a full disk: exit $status, not 2"
  grep -q "schueler.csv.*konnte nicht geschrieben werden: Auf dem Laufwerk ist kein Platz mehr frei" "$work/err1" \
    || fail "CSV: no German reason naming the file: $(cat "$work/err1")"
  [ "$(cat "$drive/csv/schueler.csv")" = $'"'"'alt\r'"'"' ] || fail "CSV: the earlier schueler.csv was replaced"
  grep -q "^Geschrieben" "$work/out1" && fail "CSV: reported as written"

  # The report does not fit: the disk is filled up to a few KiB.
  dd if=/dev/zero of="$drive/fill" bs=1k 2>/dev/null || true
  rm -f "$drive/fill"
  dd if=/dev/zero of="$drive/fill" bs=1k count=$(( $(df -k --output=avail "$drive" | tail -1) - 8 )) 2>/dev/null || true
  status=0
  LC_ALL=C "$@" "$work/daten.agn" --csv "$work/csv" --pdf "$drive/bericht.pdf" >"$work/out2" 2>"$work/err2" || status=$?
  [ $status = 2 ] || fail "PDF to a full disk: exit $status, not 2"
  grep -q "bericht.pdf.*konnte nicht geschrieben werden: Auf dem Laufwerk ist kein Platz mehr frei" "$work/err2" \
    || fail "PDF: no German reason naming the file: $(cat "$work/err2")"
  [ "$(cat "$drive/bericht.pdf")" = alt ] || fail "PDF: the earlier report was replaced"

  leftovers=$(find "$drive" -name "*.tmp" -o -name ".*" -type f | wc -l)
  [ "$leftovers" = 0 ] || fail "temporary files left: $(find "$drive" -type f)"
  [ $failed = 0 ] && echo "full_disk_test: passed"
  exit $failed
' full_disk "$work" "$@"
