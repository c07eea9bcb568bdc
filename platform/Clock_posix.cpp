// The regional formats from the C library's LC_TIME data of one named locale.
#include "platform/Clock.h"

#include <QStringDecoder>
#include <array>
#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

namespace fw::platform {

namespace {
    std::mutex g_mutex;
    QByteArray g_localeName = QByteArrayLiteral("de_DE.UTF-8");
    locale_t g_locale = locale_t(0);
    bool g_localeTried = false;

    // The locale object of the chosen name, loaded once; 0 when it is not installed. Caller holds g_mutex.
    locale_t timeLocale()
    {
        if (!g_localeTried) {
            g_localeTried = true;
            g_locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, g_localeName.constData(), locale_t(0));
        }
        return g_locale;
    }

    QString decode(const char* text, locale_t locale)
    {
        if (!locale)
            return QString::fromLatin1(text);
        QStringDecoder decoder(nl_langinfo_l(CODESET, locale));
        if (!decoder.isValid())
            return QString::fromLatin1(text);
        return decoder.decode(QByteArrayView(text));
    }

    QString format(const QDateTime& moment, nl_item item, const char* fallbackFormat)
    {
        const std::time_t seconds = std::time_t(moment.toSecsSinceEpoch());
        std::tm fields {};
        if (!localtime_r(&seconds, &fields))
            return {};
        std::lock_guard lock(g_mutex);
        const locale_t locale = timeLocale();
        const char* pattern = locale ? nl_langinfo_l(item, locale) : fallbackFormat;
        if (!pattern || !*pattern)
            pattern = fallbackFormat;
        std::array<char, 256> buffer {};
        const std::size_t length = locale ? strftime_l(buffer.data(), buffer.size(), pattern, &fields, locale)
                                          : std::strftime(buffer.data(), buffer.size(), pattern, &fields);
        buffer[length] = '\0';
        return decode(buffer.data(), locale);
    }
} // namespace

QString shortDateText(const QDateTime& moment)
{
    return format(moment, D_FMT, "%d.%m.%Y");
}

QString longTimeText(const QDateTime& moment)
{
    return format(moment, T_FMT, "%H:%M:%S");
}

void detail::useTimeLocale(const QByteArray& name)
{
    std::lock_guard lock(g_mutex);
    if (g_locale)
        freelocale(g_locale);
    g_locale = locale_t(0);
    g_localeTried = false;
    g_localeName = name;
}

bool timeLocaleInstalled(const QByteArray& name)
{
    const locale_t probe = newlocale(LC_TIME_MASK, name.constData(), locale_t(0));
    if (!probe)
        return false;
    freelocale(probe);
    return true;
}

} // namespace fw::platform
