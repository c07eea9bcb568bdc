#include "platform/Application.h"

#include "platform/Platform.h"

#include <exception>

namespace fw {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would append it to every page's caption ("Fächerwahl1 - Fächerwahl" on Windows),
    // and a page's caption is exactly its own.
    setApplicationName(QStringLiteral("faecherwahl"));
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
