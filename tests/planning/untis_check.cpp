// The round trip through the files for the timetable program for a year made outside the test binaries (the
// wizard's year in wizard_year_test.sh): reads them back and confirms the plan read (untis_roundtrip.h).
//
//   untis_roundtrip_check PROGRAM UNTIS-FOLDER PLANNED-CSV-FOLDER WORK-FOLDER
#include "untis_roundtrip.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 5) {
        err << "Aufruf: untis_roundtrip_check PROGRAMM UNTIS-ORDNER CSV-ORDNER ARBEITSORDNER\n";
        return 2;
    }
    const QStringList faults = fw::test::untisRoundTripFaults(args[1], args[2], args[3], {}, {}, args[4]);
    for (const QString& fault : faults.mid(0, 20))
        err << fault << '\n';
    return faults.isEmpty() ? 0 : 1;
}
