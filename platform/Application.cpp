#include "platform/Application.h"

#include "platform/Handler.h"
#include "platform/Platform.h"

#include <QFont>
#include <csignal>

namespace fw {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would append it to every page's caption ("Fächerwahl1 - Fächerwahl" on Windows),
    // and a page's caption is exactly its own.
    setApplicationName(QStringLiteral("faecherwahl"));
    // The sheets are set in Arial. Where it is not installed (Wine; the offscreen platform on Windows, which
    // reads only its own font folder) its metric twin Liberation Sans stands in, as fontconfig arranges on
    // Linux, so that every line keeps its width; an installed Arial is always taken first.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
#ifdef SIGXFSZ
    // A file-size limit must make a write fail with EFBIG, which the data file undoes and reports, rather
    // than end the program in the middle of a record line.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // The last net, for the handlers of events; the handlers of signals catch their own (platform/Handler.h).
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        platform::reportCurrentException();
    }
    return false;
}

} // namespace fw
