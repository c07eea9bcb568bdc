#pragma once
// The print service behind Qt's printer, where it differs per system (Printer_posix.cpp, Printer_win.cpp).
#include <QString>

namespace fw::platform {

// The reason why the print service refused the job that was just handed on, in its own words; empty when
// it took the job or when the system does not tell.
QString lastPrintRefusal();

} // namespace fw::platform
