#pragma once
// The clock with the regional date and time formats, and the short sleep between two attempts to save.
// Both can be replaced: tests and faecherwahl-run fix the clock to a moment of their own and swap the
// sleep for one that returns at once, so that their output does not depend on when they run.
//
// The formats come from the system's regional data of one named locale: on POSIX the C library's LC_TIME
// data (nl_langinfo D_FMT and T_FMT, applied with strftime_l, the locale loaded on its own with newlocale so
// that the program's global locale stays as it is); on Windows the short date and the long time of the
// same locale ("de_DE.UTF-8" is "de-DE" there). Qt's own "long" time format is not used, since it appends
// the name of the time zone, which would make the data record's time field longer than the readers of
// the file expect.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace fw::platform {

// A moment as the user reads it: the short date and the long time of the chosen locale.
struct ClockText {
    QString date; // de_DE.UTF-8: "17.12.2026"
    QString time; // de_DE.UTF-8: "09:30:05"
};

// The current moment (or the fixed one, when set) in the regional formats.
ClockText clockNow();

// A given local moment in the regional formats.
QString shortDateText(const QDateTime& moment);
QString longTimeText(const QDateTime& moment);

// The locale whose LC_TIME formats are used is "de_DE.UTF-8" unless replaced. When that locale is not
// installed, the German formats "%d.%m.%Y" and "%H:%M:%S" are used, so that the data file keeps one date
// format.
constexpr const char* DefaultTimeLocale = "de_DE.UTF-8";
// Whether the system has the regional formats of that locale name.
bool timeLocaleInstalled(const QByteArray& name);

// The wait between two attempts to save.
constexpr std::chrono::milliseconds RetryPause { 100 };

// Sleeps for the given time on the calling thread, or calls the replacement when one is set.
void sleepFor(std::chrono::milliseconds duration);
using SleepReplacement = std::function<void(std::chrono::milliseconds)>;

namespace detail {
    // The replacements, for Overrides (platform/Overrides.h) alone: each puts its argument in place and
    // gives back what was there.
    std::optional<QDateTime> exchangeFixedClock(std::optional<QDateTime> moment); // nullopt: the system clock
    QByteArray exchangeTimeLocaleName(QByteArray name);
    SleepReplacement exchangeSleepReplacement(SleepReplacement replacement); // empty: the real sleep
    // Per system (Clock_posix.cpp, Clock_win.cpp): the formats of that locale from now on.
    void useTimeLocale(const QByteArray& name);
} // namespace detail

} // namespace fw::platform
