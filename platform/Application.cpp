#include "platform/Application.h"

#include "platform/Platform.h"

#include <csignal>
#include <exception>

namespace fw {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would append it to every page's caption ("Fächerwahl1 - Fächerwahl" on Windows),
    // and a page's caption is exactly its own.
    setApplicationName(QStringLiteral("faecherwahl"));
#ifdef SIGXFSZ
    // A file-size limit must make a write fail with EFBIG, which the data file undoes and reports, rather
    // than end the program in the middle of a record line.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        platform::reportError(QString::fromUtf8(error.what()));
    } catch (...) {
        platform::reportError(QStringLiteral("Unbekannter Fehler"));
    }
    return false;
}

} // namespace fw
