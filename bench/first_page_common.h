#pragma once
// What the Linux preload hook (first_page_hook.cpp) and the Windows plugin (first_page_plugin.cpp) share: the
// start of the measured run as the bench scripts hand it over (FW_BENCH_T0), the report file
// (FW_BENCH_REPORT), and the filter that notices the first exposed window.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

// $EPOCHREALTIME is "seconds.microseconds", with the decimal sign of the shell's locale. Parsed by hand
// because the application object sets the program's locale before this code runs.
inline long long microsecondsFromEpochText(const char* text)
{
    if (!text)
        return -1;
    char* end = nullptr;
    const long long seconds = std::strtoll(text, &end, 10);
    long long micros = 0;
    if (*end == '.' || *end == ',') {
        int digits = 0;
        for (const char* p = end + 1; *p >= '0' && *p <= '9' && digits < 6; ++p, ++digits)
            micros = micros * 10 + (*p - '0');
        for (; digits < 6; ++digits)
            micros *= 10;
    }
    return seconds * 1000000 + micros;
}

// Milliseconds from the run's start to `nowMicroseconds` (since 1970), or -1 without a start.
inline double millisecondsSinceStart(long long nowMicroseconds)
{
    const long long start = microsecondsFromEpochText(std::getenv("FW_BENCH_T0"));
    return start < 0 ? -1.0 : (nowMicroseconds - start) / 1000.0;
}

// The file named by FW_BENCH_REPORT, or standard error; null when it cannot be opened.
inline FILE* openReport()
{
    const char* path = std::getenv("FW_BENCH_REPORT");
    return path ? std::fopen(path, "w") : stderr;
}

// Calls `onFirstFrame` once, after the first window that is exposed has painted: an expose paints
// synchronously, so a zero timer fires after the first frame.
class FirstExposure final : public QObject {
public:
    explicit FirstExposure(void (*onFirstFrame)())
        : m_onFirstFrame(onFirstFrame)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Expose) {
            const auto* window = qobject_cast<QWindow*>(watched);
            // The window's exposed state is set before its expose event is delivered.
            if (window && window->isExposed()) {
                m_seen = true;
                QTimer::singleShot(0, m_onFirstFrame);
            }
        }
        return false;
    }

private:
    void (*m_onFirstFrame)();
    bool m_seen = false;
};

} // namespace
