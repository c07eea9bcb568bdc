#pragma once
// Our own small layer in place of the GUI library's and the operating system's services.
// Every service can be replaced by tests and by faecherwahl-run, so that nothing blocks on a
// modal box or ends the test process.
#include <QSize>
#include <QString>

namespace fw::platform {

// The size of the screen the pages fit themselves to.
QSize screenSize();
void setScreenSizeOverride(QSize size); // an empty size goes back to the real screen

} // namespace fw::platform
