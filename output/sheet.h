#pragma once
// The printed sheets as a list of draw operations. The layout is pure data here, so that tests and the
// runner can check every text and position without a printer; platform/Printer turns the operations into
// a print job.
#include "base/PupilRecord.h"

#include <QString>
#include <functional>
#include <vector>

namespace fw {

// One text on a sheet. Coordinates are tenths of a millimetre from the top-left corner of the printable
// area, y counting upward, so every y on a sheet is negative. The point is the top-left corner of the
// text's first character cell; height is the height of that cell (ascent plus descent) in the same unit.
struct DrawOp {
    int x = 0;
    int y = 0;
    int height = 0;
    bool boldItalic = false;
    QString text;
    // For a value the pupil typed: the x of the column to its right, which it must not run into
    // (ToPrintableEdge: the right edge of the printable area). A value too long for its column is drawn
    // smaller, down to a legible size, and then cut with "…". 0 for the fixed texts, laid out to fit.
    int right = 0;
    bool operator==(const DrawOp&) const = default;
};

constexpr int ToPrintableEdge = 1 << 20;

// The clock of the bottom line, already in the user's regional formats. The date is read once and the
// time once more, in that order, for every sheet.
struct SheetClock {
    std::function<QString()> date; // short date format
    std::function<QString()> time; // long time format
};

// Number of sheets for the start page's print setting (selected item of "drucken?").
int sheetCount(int printSetting);

// The title of the print job of sheet `sheet` of `count`; it names the sheet and nothing personal.
QString sheetJobTitle(int sheet, int count);

// The draw operations of sheet `sheet` (1-based) of `count` in drawing order: the common content, then,
// when more than one sheet is printed, the content of that sheet alone (signatures, the pupil's copy, the
// hand-in copy).
std::vector<DrawOp> sheetOps(
    int sheet, int count, const PupilRecord& record, const PersonalData& personal, const SheetClock& clock);

} // namespace fw
