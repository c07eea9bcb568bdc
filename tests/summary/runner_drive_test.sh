#!/usr/bin/env bash
# faecherwahl-run scripts that save to a drive: each gets a folder of its own under WORK, mapped as H:,
# in which the script's "@DIR@" stands for that folder and "@ROAD@" for the pupil's road to the summary
# page (tests/lib/expect.sh). The events are checked with NAME.expect (jq expressions over all events, as
# in tests/app), the data file and the PDF files here.
#
# usage: runner_drive_test.sh FAECHERWAHL_RUN SCRIPTS WORK
set -u
runner=$1
dir=$2
work=$3
failed=0
. "$(dirname "$0")/../lib/expect.sh"

fail() {
    echo "FAIL $name: $*"
    case_failed=1
    failed=1
}

# The boy's record line in Windows-1252, as the school's evaluation reads it.
expected_record() {
    printf '%s\r\n' "17.06.2027#10:15:30#Müller-Lüdenscheidt #Jörg                #03.07.2010#Zweibrücken     #66482 #Kelm           #Hauptstraße 12               #deutsch   #               #E#M#Käthe Müller-Lüdensc#G#TBG         # #10b #L, E, F, X  #14#MA#DE#GE#se#sp#er#la#bi#en#bk#in##Biologie; Informatik# - - - - #Latein; Englisch# - - - - " |
        iconv -f UTF-8 -t WINDOWS-1252
}

same_bytes() { # FILE EXPECTED_FILE
    cmp -s "$1" "$2" && return 0
    cmp "$1" "$2"
    echo "--- expected"; od -c "$2"
    echo "--- found"; od -c "$1"
    return 1
}

rm -rf "$work"
for script in "$dir"/*.run; do
    name=$(basename "$script" .run)
    case_failed=0
    case_dir=$work/$name
    mkdir -p "$case_dir/H" "$case_dir/pdf"
    earlier=$'earlier pupil\r\n'
    [ "$name" = save_missing_file ] || printf '%s' "$earlier" >"$case_dir/H/daten.agn"

    out=$case_dir/events.json
    run_clean "$runner" "$out" "$case_dir/stderr" < <(expand_script "$script" "$case_dir")
    status=$?
    [ -z "$left_behind" ] || fail "the run left ${left_behind}in its temporary folder"
    [ $status -eq 0 ] || fail "exit status $status: $(tail -3 "$out")"
    check_expect "$out" "$dir/$name.expect" || { case_failed=1; failed=1; }

    case $name in
    save_and_print | print_error)
        { printf '%s' "$earlier"; expected_record; } >"$case_dir/expected.agn"
        same_bytes "$case_dir/H/daten.agn" "$case_dir/expected.agn" || fail "daten.agn is not the earlier line plus the record"
        ;;&
    save_and_print)
        for sheet in 1 2 3; do
            [ -s "$case_dir/pdf/Fächerwahl Blatt $sheet von 3.pdf" ] || fail "no PDF file of sheet $sheet"
        done
        ;;
    save_missing_file)
        [ ! -e "$case_dir/H/daten.agn" ] || fail "daten.agn was created"
        ;;
    esac
    [ $case_failed -eq 0 ] && echo "ok   $name"
done
exit $failed
