// Preloaded (LD_PRELOAD) by bench/startup.sh into the program it measures, which stays unchanged and reads
// no configuration of its own. The hook registers itself to run when the application object is made,
// waits for the first window to be exposed, lets that window paint (an expose paints synchronously, so a
// zero timer fires after the first frame), and then writes to the file named by FW_BENCH_REPORT:
//   first_page_ms  milliseconds from FW_BENCH_T0 (the shell's $EPOCHREALTIME just before exec) to now
//   cpu_ms         CPU time (user and system) of the process up to now
//   peak_kb        VmHWM, the peak resident memory of the process up to now
// Then it lets the event loop run one more turn, so that what the program queued while painting its first
// frame is done too (faecherwahl makes its other four pages there), and adds the same three figures up to
// then as settled_ms, settled_cpu_ms and settled_peak_kb. It ends the process at once, so that neither the
// program's own teardown nor a close handler of its pages can stretch or block the measurement.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include "first_page_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

long long nowMicroseconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

double cpuMilliseconds()
{
    timespec cpu {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1e6;
}

long peakResidentKilobytes()
{
    long peak = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                peak = std::strtol(line + 6, nullptr, 10);
        std::fclose(status);
    }
    return peak;
}

struct Figures {
    double ms;
    double cpuMs;
    long peakKb;
};

Figures figuresNow()
{
    const long long now = nowMicroseconds();
    const double cpu = cpuMilliseconds();
    return { millisecondsSinceStart(now), cpu, peakResidentKilobytes() };
}

Figures g_firstPage {};

void reportAndEnd()
{
    const Figures settled = figuresNow();
    if (FILE* report = openReport()) {
        std::fprintf(report, "first_page_ms %.3f\ncpu_ms %.3f\npeak_kb %ld\n", g_firstPage.ms, g_firstPage.cpuMs,
            g_firstPage.peakKb);
        std::fprintf(report, "settled_ms %.3f\nsettled_cpu_ms %.3f\nsettled_peak_kb %ld\n", settled.ms, settled.cpuMs,
            settled.peakKb);
        std::fflush(report);
    }
    _exit(0);
}

void noteFirstPage()
{
    g_firstPage = figuresNow();
    QTimer::singleShot(0, &reportAndEnd);
}

void installHook()
{
    QCoreApplication::instance()->installEventFilter(new FirstExposure(&noteFirstPage));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installHook)
