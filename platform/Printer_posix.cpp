// What the system's print service answered: libcups on POSIX systems.
#include "platform/PrintSystem.h"

#include <dlfcn.h>

namespace fw::platform {

namespace {

    // Qt hands a finished job to CUPS inside QPainter::end() and drops the answer, and asks CUPS for the
    // default printer without telling why there is none. libcups keeps the status of the last request per
    // thread; when Qt's CUPS plugin has loaded it, that status is the answer to Qt's last request. Looking
    // the library up with RTLD_NOLOAD never loads a second copy.
    struct CupsStatus {
        int status = 0; // IPP status code; 0x0000 to 0x00ff are successful
        QString text; // the print server's own words, in the session's language
        bool failed() const { return status > 0x00ff; }
    };

    CupsStatus lastCupsStatus()
    {
        void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!cups)
            return {};
        using LastError = int (*)();
        using LastErrorString = const char* (*)();
        auto lastError = reinterpret_cast<LastError>(dlsym(cups, "cupsLastError"));
        auto lastErrorString = reinterpret_cast<LastErrorString>(dlsym(cups, "cupsLastErrorString"));
        CupsStatus result;
        if (lastError) {
            result.status = lastError();
            if (result.failed() && lastErrorString)
                result.text = QString::fromLocal8Bit(lastErrorString()).trimmed();
        }
        dlclose(cups);
        return result;
    }

    constexpr int ServiceUnavailable = 0x0502;

} // namespace

PrintRefusal cupsRefusal(int ippStatus, const QString& statusText)
{
    // The statuses that say plainly why, in German; for the rest the server's own words are all there is
    // to go on.
    struct Reason {
        int status;
        const char* text;
    };
    static constexpr Reason Reasons[] = {
        { 0x0401, "Das Drucken ist hier nicht erlaubt." }, // forbidden
        { 0x0402, "Das Drucken ist hier nicht erlaubt." }, // not authenticated
        { 0x0403, "Das Drucken ist hier nicht erlaubt." }, // not authorized
        { 0x0406, "Den Drucker gibt es nicht mehr." }, // not found
        { 0x040a, "Der Drucker kann das Dokument nicht verarbeiten." }, // document format not supported
        { 0x0500, "Im Druckserver ist ein Fehler aufgetreten." }, // internal error
        { 0x0504, "Der Drucker meldet einen Gerätefehler." }, // device error
        { ServiceUnavailable, "Der Druckserver ist nicht erreichbar." },
        { 0x0506, "Der Drucker nimmt zurzeit keine Aufträge an." }, // not accepting jobs
        { 0x0507, "Der Drucker ist belegt." }, // busy
        { 0x050a, "Der Drucker ist abgeschaltet." }, // deactivated
    };
    for (const Reason& reason : Reasons) {
        if (reason.status == ippStatus)
            return { QString::fromUtf8(reason.text), {} };
    }
    const QString words = statusText.trimmed();
    if (!words.isEmpty())
        return { {}, words };
    return { {}, QStringLiteral("Status 0x%1").arg(ippStatus, 4, 16, QLatin1Char('0')) };
}

PrintRefusal lastPrintRefusal()
{
    const CupsStatus cups = lastCupsStatus();
    return cups.failed() ? cupsRefusal(cups.status, cups.text) : PrintRefusal {};
}

bool printServiceUnreachable()
{
    return lastCupsStatus().status == ServiceUnavailable;
}

} // namespace fw::platform
