#pragma once
// Our own small layer in place of the GUI library's and the operating system's services: the screen,
// message boxes, the general error report and ending the program. Every service can be replaced by
// tests and by faecherwahl-run (platform/Overrides.h), so that nothing blocks on a modal box or ends the
// test process.
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace fw::platform {

// The size of the screen the pages fit themselves to.
QSize screenSize();

// A modal message box with a German text; returns when the user has closed it.
void showMessage(const QString& text);
// The general error report: shows an error's message and lets the program go on.
void reportError(const QString& text);
// Ends the program at once; does not return. Where a replacement is set (tests), the replacement is
// called and then ProgramHalted is thrown, which ends the running handler without an error report.
[[noreturn]] void halt();
struct ProgramHalted { };
// Ends the program in the toolkit's normal way, after the running handler (closing the main window).
void endProgram();

using MessageHook = std::function<void(const QString&)>;
using HaltHook = std::function<void()>;

namespace detail {
    // The replacements, for Overrides alone: each puts its argument in place and gives back what was there.
    QSize exchangeScreenSize(QSize size); // an invalid size: the real screen
    MessageHook exchangeMessageHook(MessageHook hook); // empty: the real message box
    MessageHook exchangeErrorReportHook(MessageHook hook); // empty: the real error box
    HaltHook exchangeHaltHook(HaltHook hook); // empty: exit the process
    std::function<void()> exchangeEndProgramHook(std::function<void()> hook); // empty: leave the event loop
} // namespace detail

// The screen-scaling rule's new outer size of a page laid out for 1024 x 768: the height first, then the
// width, each as inner size x screen / reference (integer, truncated) plus the frame.
QSize scaledOuterSize(QSize outer, QSize inner, QSize screen);

// Scales the positions, sizes and font sizes of a page's controls (its direct children) by num / den.
void scaleContents(QWidget* page, int num, int den);

} // namespace fw::platform
