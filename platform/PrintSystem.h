#pragma once
// The print service behind Qt's printer, where it differs per system (Printer_posix.cpp, Printer_win.cpp).
#include <QString>

namespace fw::platform {

// Why the print service refused the job that was just handed on: in German where its answer says it
// plainly, otherwise in the service's own words; empty when it took the job or the system does not tell.
QString lastPrintRefusal();

// Whether the print service could not be reached when the default printer was asked for.
bool printServiceUnreachable();

} // namespace fw::platform
