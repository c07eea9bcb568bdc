#include "platform/Application.h"

#include "platform/Platform.h"

#include <exception>

namespace fw {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("faecherwahl"));
    setApplicationDisplayName(QStringLiteral("Fächerwahl"));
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
