#include "platform/Overrides.h"

#include "platform/DataFile.h"
#include "platform/Printer.h"

#include <ranges>
#include <utility>

namespace fw::platform {

Overrides::~Overrides()
{
    for (const std::function<void()>& restore : std::views::reverse(m_restore))
        restore();
}

void Overrides::screenSize(QSize size)
{
    m_restore.push_back([previous = detail::exchangeScreenSize(size)] { detail::exchangeScreenSize(previous); });
}

void Overrides::messages(MessageHook hook)
{
    m_restore.push_back(
        [previous = detail::exchangeMessageHook(std::move(hook))] { detail::exchangeMessageHook(previous); });
}

void Overrides::errorReport(MessageHook hook)
{
    m_restore.push_back(
        [previous = detail::exchangeErrorReportHook(std::move(hook))] { detail::exchangeErrorReportHook(previous); });
}

void Overrides::halt(HaltHook hook)
{
    m_restore.push_back([previous = detail::exchangeHaltHook(std::move(hook))] { detail::exchangeHaltHook(previous); });
}

void Overrides::endProgram(std::function<void()> hook)
{
    m_restore.push_back(
        [previous = detail::exchangeEndProgramHook(std::move(hook))] { detail::exchangeEndProgramHook(previous); });
}

void Overrides::clock(const QDateTime& moment)
{
    m_restore.push_back([previous = detail::exchangeFixedClock(moment)] { detail::exchangeFixedClock(previous); });
}

void Overrides::timeLocale(const QByteArray& name)
{
    m_restore.push_back(
        [previous = detail::exchangeTimeLocaleName(name)] { detail::exchangeTimeLocaleName(previous); });
}

void Overrides::sleep(SleepReplacement replacement)
{
    m_restore.push_back([previous = detail::exchangeSleepReplacement(std::move(replacement))] {
        detail::exchangeSleepReplacement(previous);
    });
}

void Overrides::drive(QChar letter, const QString& folder)
{
    m_restore.push_back([letter, previous = detail::exchangeDriveMapping(letter, folder)] {
        detail::exchangeDriveMapping(letter, previous);
    });
}

void Overrides::printer(PrintBackend* backend)
{
    m_restore.push_back([previous = detail::exchangePrintBackend(backend)] { detail::exchangePrintBackend(previous); });
}

} // namespace fw::platform
