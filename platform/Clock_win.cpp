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

    // German dates and times have leading zeros ("07.06.2027", "09:05:03"), as Windows' own data for de-DE and
    // the C library's for de_DE have them; Wine's data for de-DE leave them out, which would make the data
    // file's date field shorter than its readers expect. For German the pictures are therefore given; for any
    // other locale its own short date and long time are used.
    QString formatted(const QDateTime& moment, bool date)
    {
        const std::wstring locale = chosenLocale();
        const bool german = locale.rfind(L"de-", 0) == 0;
        const SYSTEMTIME st = systemTime(moment);
        wchar_t buffer[128] = {};
        const int length = date ? GetDateFormatEx(locale.c_str(), german ? 0 : DATE_SHORTDATE, &st,
                               german ? L"dd.MM.yyyy" : nullptr, buffer, 128, nullptr)
                                : GetTimeFormatEx(locale.c_str(), 0, &st, german ? L"HH:mm:ss" : nullptr, buffer, 128);
        if (length > 0)
            return QString::fromWCharArray(buffer);
        return moment.toLocalTime().toString(date ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("HH:mm:ss"));
    }
} // namespace

QString shortDateText(const QDateTime& moment)
{
    return formatted(moment, true);
}

QString longTimeText(const QDateTime& moment)
{
    return formatted(moment, false);
}

void detail::useTimeLocale(const QByteArray& name)
{
    std::lock_guard lock(g_mutex);
    g_localeName = windowsLocaleName(name);
}

bool timeLocaleInstalled(const QByteArray& name)
{
    return IsValidLocaleName(windowsLocaleName(name).c_str());
}

} // namespace fw::platform
