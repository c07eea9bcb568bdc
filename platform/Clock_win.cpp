// The regional formats from Windows' own data of one named locale: its short date and its long time.
#include "platform/Clock.h"

#include <mutex>
#include <windows.h>

namespace fw::platform {

namespace {
    std::mutex g_mutex;
    std::wstring g_localeName = L"de-DE";

    // "de_DE.UTF-8" names the locale "de-DE" on Windows.
    std::wstring windowsLocaleName(const QByteArray& name)
    {
        QString text = QString::fromLatin1(name);
        text = text.left(text.indexOf(u'.') < 0 ? text.size() : text.indexOf(u'.'));
        text.replace(u'_', u'-');
        return text.toStdWString();
    }

    SYSTEMTIME systemTime(const QDateTime& moment)
    {
        const QDateTime local = moment.toLocalTime();
        SYSTEMTIME st {};
        st.wYear = WORD(local.date().year());
        st.wMonth = WORD(local.date().month());
        st.wDay = WORD(local.date().day());
        st.wDayOfWeek = WORD(local.date().dayOfWeek() % 7);
        st.wHour = WORD(local.time().hour());
        st.wMinute = WORD(local.time().minute());
        st.wSecond = WORD(local.time().second());
        return st;
    }

    // The German formats stand in for a locale that the system does not know, so that the data file keeps
    // one date format.
    std::wstring chosenLocale()
    {
        std::lock_guard lock(g_mutex);
        return IsValidLocaleName(g_localeName.c_str()) ? g_localeName : std::wstring(L"de-DE");
    }
} // namespace

QString shortDateText(const QDateTime& moment)
{
    const SYSTEMTIME st = systemTime(moment);
    wchar_t buffer[128] = {};
    if (GetDateFormatEx(chosenLocale().c_str(), DATE_SHORTDATE, &st, nullptr, buffer, 128, nullptr) > 0)
        return QString::fromWCharArray(buffer);
    return moment.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

QString longTimeText(const QDateTime& moment)
{
    const SYSTEMTIME st = systemTime(moment);
    wchar_t buffer[128] = {};
    if (GetTimeFormatEx(chosenLocale().c_str(), 0, &st, nullptr, buffer, 128) > 0)
        return QString::fromWCharArray(buffer);
    return moment.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

void setTimeLocaleName(const QByteArray& name)
{
    std::lock_guard lock(g_mutex);
    g_localeName = windowsLocaleName(name);
}

bool timeLocaleInstalled(const QByteArray& name)
{
    return IsValidLocaleName(windowsLocaleName(name).c_str());
}

} // namespace fw::platform
