#include "platform/Clock.h"

#include <mutex>
#include <thread>
#include <utility>

namespace fw::platform {

namespace {
    std::mutex g_mutex;
    std::optional<QDateTime> g_fixedMoment;
    SleepReplacement g_sleepReplacement;
    QByteArray g_timeLocaleName = DefaultTimeLocale;
} // namespace

ClockText clockNow()
{
    QDateTime moment;
    {
        std::lock_guard lock(g_mutex);
        moment = g_fixedMoment.value_or(QDateTime::currentDateTime());
    }
    // One reading for both texts, so that date and time belong to the same moment.
    return { shortDateText(moment), longTimeText(moment) };
}

std::optional<QDateTime> detail::exchangeFixedClock(std::optional<QDateTime> moment)
{
    std::lock_guard lock(g_mutex);
    return std::exchange(g_fixedMoment, std::move(moment));
}

QByteArray detail::exchangeTimeLocaleName(QByteArray name)
{
    useTimeLocale(name);
    std::lock_guard lock(g_mutex);
    return std::exchange(g_timeLocaleName, std::move(name));
}

void sleepFor(std::chrono::milliseconds duration)
{
    if (g_sleepReplacement) {
        g_sleepReplacement(duration);
        return;
    }
    // Sleeps the whole time: the standard library resumes a sleep that a signal interrupted.
    std::this_thread::sleep_for(duration);
}

SleepReplacement detail::exchangeSleepReplacement(SleepReplacement replacement)
{
    return std::exchange(g_sleepReplacement, std::move(replacement));
}

} // namespace fw::platform
