#pragma once
#include <QApplication>

namespace fw {

// The application object. A handler that throws is caught here, in one place: the error's message goes
// to the general error report and the program goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace fw
