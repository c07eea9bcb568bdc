#include "evaluation/export.h"

// This build was configured without libxlsxwriter.
namespace fw::evaluation {

bool xlsxAvailable()
{
    return false;
}

QString writeXlsx(const std::vector<Table>&, const QString&)
{
    return QStringLiteral("Diese Ausgabe des Programms kann keine XLSX-Dateien schreiben.");
}

} // namespace fw::evaluation
