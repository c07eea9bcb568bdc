#include "output/PrintJob.h"

#include "platform/Clock.h"

#include <QStringList>

namespace fw {

namespace {

    // The sheets from `first` to `count` that a failure left unprinted, for the end of the error message.
    QString notPrinted(int first, int count)
    {
        if (first == count)
            return QStringLiteral("Blatt %1 wurde nicht gedruckt.").arg(first);
        QStringList sheets;
        for (int sheet = first; sheet < count; ++sheet)
            sheets << QString::number(sheet);
        return QStringLiteral("Blatt %1 und %2 wurden nicht gedruckt.")
            .arg(sheets.join(QStringLiteral(", ")))
            .arg(count);
    }

} // namespace

QString sheetJobTitle(int sheet, int count)
{
    return QStringLiteral("Fächerwahl Blatt %1 von %2").arg(sheet).arg(count);
}

SheetClock platformSheetClock()
{
    return { [] { return platform::clockNow().date; }, [] { return platform::clockNow().time; } };
}

void printSheets(platform::PrintBackend& backend, int count, const PupilRecord& record, const PersonalData& personal,
    const SheetClock& clock)
{
    for (int sheet = 1; sheet <= count; ++sheet) {
        try {
            backend.beginJob(sheetJobTitle(sheet, count));
            for (const DrawOp& op : sheetOps(sheet, count, record, personal, clock))
                backend.draw(op);
            backend.endJob();
        } catch (const platform::PrintError& error) {
            // The pupil has to hand in or sign exactly the sheets that are missing.
            throw platform::PrintError(error.message() + QLatin1Char(' ') + notPrinted(sheet, count));
        }
    }
}

} // namespace fw
