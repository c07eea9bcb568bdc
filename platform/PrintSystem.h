#pragma once
// The print service behind Qt's printer, where it differs per system (Printer_posix.cpp, Printer_win.cpp).
#include <QString>

namespace fw::platform {

// Why the print service refused the job that was just handed on. Both parts are empty when it took the
// job or the system does not tell.
struct PrintRefusal {
    QString reason; // in German, where the service's answer says it plainly
    QString serverWords; // otherwise the service's own words, in whatever language it speaks
    bool refused() const { return !reason.isEmpty() || !serverWords.isEmpty(); }
};
PrintRefusal lastPrintRefusal();

// The sentence that reports a refused job: the German reason, or the service's own words in parentheses
// after a German lead, so that a refusal the service cannot say in German still reads as German.
QString refusedJobMessage(const QString& title, const PrintRefusal& refusal);

#ifndef Q_OS_WIN
// A CUPS answer (its IPP status and its status text) as a refusal.
PrintRefusal cupsRefusal(int ippStatus, const QString& statusText);
#endif

// Whether the print service could not be reached when the default printer was asked for.
bool printServiceUnreachable();

} // namespace fw::platform
