# The three sheets as a print server wrote them against the same sheets written straight as PDF by the same
# run, to be sourced:
#
#   check_printed_sheets PRINTED DIRECT PNG -> 0 when PRINTED holds exactly three cups-pdf files, named by
#       their job titles "Fächerwahl Blatt N von 3" in the order of their job ids, each one A4 page that
#       looks like DIRECT's "Fächerwahl Blatt N von 3.pdf" and unlike the other two; else 1, with "FAILED: ..."
#       for what does not hold. The pictures go to PNG.
#
# With PRINTED_SHEETS_ALIGN=content both pictures are cut to their printed content first: for a printer whose
# printable area begins elsewhere than the direct PDF's margins, since the sheets are placed from the
# printable area's corner.

# Renders one page in grey at 100 dpi.
printed_sheets_render() { # PDF PNG
    pdftoppm -q -r 100 -gray -singlefile -png "$1" "${2%.png}"
}

# Pixels that differ by more than a fifth of black, both pictures blurred first: the print server turns the
# fonts into Type 3 glyphs that rasterise a shade thinner, which the blur evens out, while a missing or
# another line of text, or text moved by a millimetre, still changes thousands of pixels.
printed_sheets_differing_pixels() { # A B
    local a=$1 b=$2
    if [ "${PRINTED_SHEETS_ALIGN-}" = content ]; then
        # Both cut to their content, then both put on the larger of the two canvases, top left.
        convert "$1" -trim +repage "$1.content.png" && convert "$2" -trim +repage "$2.content.png" || return 1
        local size
        size=$(identify -format '%w %h\n' "$1.content.png" "$2.content.png" |
            awk '{ if ($1 > w) w = $1; if ($2 > h) h = $2 } END { print w "x" h }')
        convert "$1.content.png" -background white -gravity northwest -extent "$size" "$1.content.png" &&
            convert "$2.content.png" -background white -gravity northwest -extent "$size" "$2.content.png" || return 1
        a=$1.content.png
        b=$2.content.png
    fi
    convert "$a" -blur 0x2 "$1.blurred.png" && convert "$b" -blur 0x2 "$2.blurred.png" &&
        compare -metric AE -fuzz 20% "$1.blurred.png" "$2.blurred.png" null: 2>&1 >/dev/null
}

check_printed_sheets() {
    local printed=$1 direct=$2 png=$3 sheet other file info ae failed=0
    # Measured: 0 for the same sheet, 39 for text moved by 0.5 mm, over 5,000 between two different sheets.
    local limit=100
    mkdir -p "$png"
    # cups-pdf names a file "<job title>-job_<job id>.pdf", blanks turned into "_"; the job ids of one server
    # give the order of printing.
    local -a files
    mapfile -t files < <(cd "$printed" && ls -- *.pdf 2>/dev/null | sed 's/.*-job_\([0-9]*\)\.pdf$/\1 &/' | sort -n | cut -d' ' -f2-)
    if [ ${#files[@]} -ne 3 ]; then
        echo "FAILED: expected 3 PDF files, found ${#files[@]}: ${files[*]-}"
        return 1
    fi
    for sheet in 1 2 3; do
        file=${files[$((sheet - 1))]}
        case "$file" in
        "Fächerwahl_Blatt_${sheet}_von_3-job_"*.pdf) ;;
        *) echo "FAILED: file $sheet is '$file', expected the title 'Fächerwahl Blatt $sheet von 3'"; return 1 ;;
        esac
        info=$(pdfinfo "$printed/$file")
        grep -q '^Pages: *1$' <<<"$info" || { echo "FAILED: $file has not exactly one page"; failed=1; }
        grep -q '^Page size:.*(A4)' <<<"$info" || { echo "FAILED: $file is not A4: $(grep '^Page size' <<<"$info")"; failed=1; }
        printed_sheets_render "$printed/$file" "$png/printed-$sheet.png" &&
            printed_sheets_render "$direct/Fächerwahl Blatt $sheet von 3.pdf" "$png/direct-$sheet.png" ||
            { echo "FAILED: cannot render sheet $sheet"; return 1; }
    done
    for sheet in 1 2 3; do
        for other in 1 2 3; do
            ae=$(printed_sheets_differing_pixels "$png/printed-$sheet.png" "$png/direct-$other.png")
            echo "printed sheet $sheet against direct sheet $other: $ae pixels differ"
            if [ "$sheet" = "$other" ]; then
                [ "${ae%%.*}" -le $limit ] 2>/dev/null ||
                    { echo "FAILED: printed sheet $sheet differs from the direct PDF"; failed=1; }
            else
                [ "${ae%%.*}" -gt $limit ] 2>/dev/null ||
                    { echo "FAILED: sheets $sheet and $other cannot be told apart"; failed=1; }
            fi
        done
    done
    return $failed
}
