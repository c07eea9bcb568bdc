// What the system's print service answered to the last job: on Windows the spooler's answer reaches Qt,
// which reports a refused job as a failed end of the painter; nothing more is to be asked afterwards.
#include "platform/PrintSystem.h"

namespace fw::platform {

PrintRefusal lastPrintRefusal()
{
    return {};
}

// The spooler is part of Windows itself; a printer it cannot reach is its own printer's matter.
bool printServiceUnreachable()
{
    return false;
}

} // namespace fw::platform
