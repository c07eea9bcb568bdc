#pragma once
// Replacing the platform's services for a while: tests and faecherwahl-run put their own message boxes,
// error report, end of the program, screen size, clock, time locale, sleep, drives and printer in place of
// the real ones. Everything one Overrides object replaced is put back, in reverse order, when it goes out
// of scope, so that no test leaves a replacement behind for the next one.
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

namespace fw::platform {

class PrintBackend;

class Overrides {
public:
    Overrides() = default;
    ~Overrides();
    Overrides(const Overrides&) = delete;
    Overrides& operator=(const Overrides&) = delete;

    void screenSize(QSize size); // the size the pages fit themselves to
    void messages(MessageHook hook); // every message box
    void errorReport(MessageHook hook); // the general error report
    // Ending the program: the hook is called and the running handler ends (ProgramHalted).
    void halt(HaltHook hook);
    void endProgram(std::function<void()> hook); // the toolkit's normal end
    void clock(const QDateTime& moment); // the clock stands still at this local moment
    void timeLocale(const QByteArray& name); // the regional formats of date and time
    void sleep(SleepReplacement replacement); // the pause between two attempts to save
    void drive(QChar letter, const QString& folder); // a drive letter as a folder
    void printer(PrintBackend* backend); // every print job; the backend must outlive this object

private:
    std::vector<std::function<void()>> m_restore;
};

} // namespace fw::platform
