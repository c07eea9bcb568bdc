#pragma once
// Our own small layer in place of the GUI library's and the operating system's services: the screen,
// message boxes, the general error report and ending the program. Every service can be replaced by
// tests and by faecherwahl-run, so that nothing blocks on a modal box or ends the test process.
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace fw::platform {

// The size of the screen the pages fit themselves to.
QSize screenSize();
void setScreenSizeOverride(QSize size); // an invalid size goes back to the real screen

// A modal message box with a German text; returns when the user has closed it.
void showMessage(const QString& text);
// The general error report: shows an error's message and lets the program go on.
void reportError(const QString& text);
// Ends the program at once; does not return.
[[noreturn]] void halt();
// Ends the program in the toolkit's normal way, after the running handler (closing the main window).
void endProgram();

using MessageHook = std::function<void(const QString&)>;
using HaltHook = std::function<void()>; // must not return
void setMessageHook(MessageHook hook); // empty: the real message box
void setErrorReportHook(MessageHook hook); // empty: the real error box
void setHaltHook(HaltHook hook); // empty: exit the process
void setEndProgramHook(std::function<void()> hook); // empty: leave the event loop

// The screen-scaling rule's new outer size of a page laid out for 1024 x 768: the height first, then the
// width, each as inner size x screen / reference (integer, truncated) plus the frame.
QSize scaledOuterSize(QSize outer, QSize inner, QSize screen);

// Scales the positions, sizes and font sizes of a page's controls (its direct children) by num / den.
void scaleContents(QWidget* page, int num, int den);

} // namespace fw::platform
