#!/usr/bin/env bash
# A school year made through the real wizard: each pupil is a run of faecherwahl-run that clicks through the
# pages as a pupil does, taking at every step one of the items the page offers (drawn from the seed), and
# saves with "Drucken", so that the record lines in the collection file are the wizard's own.
#
#   tests/planning/wizard_year.sh BUILD-DIR PUPILS SEED FILE
#
# FILE (the collection file, "daten.agn") is appended to. A road that ends where no page offers anything
# more is left unsaved and made again with the next draw.
set -euo pipefail

build=$1 pupils=$2 seed=$3 file=$4
runner=$build/faecherwahl-run
[ -x "$runner" ] || { echo "wizard_year.sh: $runner is missing" >&2; exit 1; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -p "$(dirname "$file")"
# The wizard appends to the school's collection file and never makes it: it must be there.
[ -f "$file" ] || : >"$file"
drive=$(cd "$(dirname "$file")" && pwd)
[ "$(basename "$file")" = daten.agn ] || { echo "wizard_year.sh: the file must be named daten.agn" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$folder
RANDOM=$seed

surnames=(Müller Schmidt Schneider Fischer Weber Meyer Wagner Becker Schulz Hoffmann Koch Richter Klein Wolf
  Schröder Neumann Schwarz Zimmermann Braun Krüger Hofmann Hartmann Lange Schmitt Werner Krause Lehmann Köhler)
forenames=(Anna Lena Marie Sophie Emma Mia Lea Hannah Jonas Leon Paul Finn Lukas Felix Noah Elias Ben Jan Tim
  Nina Sarah Julia Laura Max Moritz Emil Ida Greta Jakob Özlem)

# One pupil's road; 0 when the record was saved. The runner reads its whole script before it runs, so
# the road is run again from its start with each step added, and the pages' dumps at its end say what the
# visible page offers next.
road() {
  local n=$1 script=$folder/road.run steps=0
  local confessions=(katholisch evangelisch andere keine)
  {
    echo "drive H $drive"
    echo "click Form1.Button2"
    echo "select form2.RadioGroup2 $([ $((RANDOM % 2)) -eq 0 ] && echo weiblich || echo männlich)"
    echo "select form2.RadioGroup1 ${confessions[RANDOM % 4]}"
    echo "type form2.ValueListEditor1 1 ${surnames[RANDOM % ${#surnames[@]}]}"
    echo "type form2.ValueListEditor1 2 ${forenames[RANDOM % ${#forenames[@]}]} $n"
    echo "type form2.ValueListEditor1 3 $(printf '%02d.%02d.2010' $((RANDOM % 28 + 1)) $((RANDOM % 12 + 1)))"
    echo "click form2.Button2"
  } >"$script"
  local dump page items
  while [ $steps -lt 40 ]; do
    steps=$((steps + 1))
    dump=$( (cat "$script"; printf 'dump Form4\ndump Form5\ndump Form7\n') | "$runner" - 2>/dev/null \
      | jq -c 'select(.event == "dump" and .visible)' | tail -n 1) || return 1
    page=$(jq -r '.page // empty' <<<"$dump")
    case $page in
      Form7)
        echo "click Form7.Button2" >>"$script"
        "$runner" "$script" >/dev/null 2>&1 || true
        return 0
        ;;
      Form4 | Form5) ;;
      *) return 1 ;;
    esac
    # The one visible option group with items, as a pupil sees it.
    mapfile -t items < <(jq -r '[.controls[] | select(.type == "radiogroup" and .visible and (.items | length) > 0)]
      | if length == 1 then .[0].items[] else empty end' <<<"$dump")
    if [ ${#items[@]} -gt 0 ]; then
      echo "pick ${items[RANDOM % ${#items[@]}]}" >>"$script"
    elif [ "$page" = Form5 ] && [ "$(jq -r '.controls.Button2.visible' <<<"$dump")" = true ]; then
      echo "click Form5.Button2" >>"$script"
    else
      return 1
    fi
  done
  return 1
}

saved=0 tries=0
while [ $saved -lt "$pupils" ]; do
  tries=$((tries + 1))
  [ $tries -le $((pupils * 5)) ] || { echo "wizard_year.sh: only $saved of $pupils roads ended in a saving" >&2; exit 1; }
  before=$(wc -l <"$file")
  if road $((saved + 1)) && [ "$(wc -l <"$file")" -gt "$before" ]; then
    saved=$((saved + 1))
  fi
done
echo "wizard_year.sh: $saved pupils saved into $file ($tries roads)"
