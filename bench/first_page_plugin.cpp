// The Windows counterpart of bench_first_page_hook, where nothing can be preloaded: a Qt generic plugin
// that Qt itself loads when a program is started with "-plugin firstpage" (Qt's own command-line option,
// handled by the application object; the program stays unchanged). It waits for the first window to be
// exposed, lets it paint, writes to the file named by FW_BENCH_REPORT
//   first_page_ms  milliseconds from FW_BENCH_T0 (the shell's $EPOCHREALTIME before starting Wine) to now
//   peak_kb        the peak working set of the process up to now
// and ends the process at once.
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGenericPlugin>
#include <QTimer>
#include <QWindow>

#include "first_page_common.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

// psapi.h needs the types of windows.h.
#include <psapi.h>

namespace {

void reportAndEnd()
{
    FILETIME fileTime {};
    GetSystemTimePreciseAsFileTime(&fileTime);
    // 100 ns steps since 1601 to microseconds since 1970.
    const long long now
        = ((static_cast<long long>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime) / 10 - 11644473600000000LL;
    PROCESS_MEMORY_COUNTERS counters {};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    if (FILE* report = openReport()) {
        std::fprintf(report, "first_page_ms %.3f\npeak_kb %lld\n", millisecondsSinceStart(now),
            static_cast<long long>(counters.PeakWorkingSetSize / 1024));
        std::fclose(report);
    }
    TerminateProcess(GetCurrentProcess(), 0);
}

} // namespace

class FirstPagePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "first_page_plugin.json")
public:
    QObject* create(const QString&, const QString&) override
    {
        auto* filter = new FirstExposure(&reportAndEnd);
        QCoreApplication::instance()->installEventFilter(filter);
        return filter;
    }
};

#include "first_page_plugin.moc"
