#pragma once
// The printed sheets as a list of draw operations. The layout is pure data here, so that tests and the
// runner can check every text and position without a printer; output/PrintJob makes the print jobs and
// platform/Printer draws the operations.
#include "base/DrawOp.h"
#include "base/PupilRecord.h"

#include <QString>
#include <functional>
#include <vector>

namespace fw {

// The clock of the bottom line, already in the user's regional formats. The date is read once and the
// time once more, in that order, for every sheet.
struct SheetClock {
    std::function<QString()> date; // short date format
    std::function<QString()> time; // long time format
};

// Number of sheets for the start page's print setting (selected item of "drucken?").
int sheetCount(int printSetting);

// The draw operations of sheet `sheet` (1-based) of `count` in drawing order: the common content, then,
// when more than one sheet is printed, the content of that sheet alone (signatures, the pupil's copy, the
// hand-in copy).
std::vector<DrawOp> sheetOps(
    int sheet, int count, const PupilRecord& record, const PersonalData& personal, const SheetClock& clock);

} // namespace fw
