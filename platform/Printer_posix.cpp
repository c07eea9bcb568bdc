// What the system's print service answered to the last job: libcups on POSIX systems.
#include "platform/PrintSystem.h"

#include <dlfcn.h>

namespace fw::platform {

// Qt hands a finished job to CUPS inside QPainter::end() and drops the answer. libcups keeps the
// status of the last request per thread; when Qt's CUPS plugin has loaded it, that status is the
// answer to our job. Looking the library up with RTLD_NOLOAD never loads a second copy.
QString lastPrintRefusal()
{
    void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!cups)
        return {};
    using LastError = int (*)();
    using LastErrorString = const char* (*)();
    auto lastError = reinterpret_cast<LastError>(dlsym(cups, "cupsLastError"));
    auto lastErrorString = reinterpret_cast<LastErrorString>(dlsym(cups, "cupsLastErrorString"));
    QString refusal;
    constexpr int LastSuccessfulStatus = 0x00ff; // IPP: 0x0000 to 0x00ff are successful
    if (lastError && lastError() > LastSuccessfulStatus) {
        refusal = lastErrorString ? QString::fromLocal8Bit(lastErrorString()) : QString();
        if (refusal.isEmpty())
            refusal = QStringLiteral("Status 0x%1").arg(lastError(), 4, 16, QLatin1Char('0'));
    }
    dlclose(cups);
    return refusal;
}

} // namespace fw::platform
