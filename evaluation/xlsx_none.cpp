#include "evaluation/export.h"

// This build was configured without libxlsxwriter.
namespace fw::evaluation {

bool xlsxAvailable()
{
    return false;
}

XlsxResult writeXlsx(const std::vector<Table>&, const QString&, int)
{
    return { QStringLiteral("Diese Ausgabe des Programms kann keine XLSX-Dateien schreiben."), {}, 0 };
}

} // namespace fw::evaluation
