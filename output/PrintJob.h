#pragma once
// The print jobs of the summary page: which sheets are printed, one job each, under which title, and what
// the pupil is told when a sheet was not printed. The printer surface (platform/Printer.h) draws each
// sheet it is given.
#include "output/sheet.h"
#include "platform/Printer.h"

#include <QString>

namespace fw {

// The title of the print job of sheet `sheet` of `count`; it names the sheet and nothing personal.
QString sheetJobTitle(int sheet, int count);

// The platform clock (platform/Clock.h, fixed where tests fix it) as a sheet's clock: two readings, the
// date first and then the time.
SheetClock platformSheetClock();

// Prints `count` sheets, one job each, in their order. The clock is read while each sheet is drawn. A
// PrintError ends the run at once: the sheets not yet begun are not printed, and the error's message says
// which they are.
void printSheets(platform::PrintBackend& backend, int count, const PupilRecord& record, const PersonalData& personal,
    const SheetClock& clock);

} // namespace fw
