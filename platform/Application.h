#pragma once
#include <QApplication>

namespace fw {

// The application object. The handlers of signals catch their own errors (platform/Handler.h); an error
// that leaves the handler of an event is caught here, as the last net: its message goes to the general
// error report and the program goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace fw
