// Windows' raster faces the forms name, taken to their TrueType forms, which every Windows has.
#include "platform/Fonts.h"

namespace fw::platform {

QString scalableFamily(const QString& family)
{
    if (family.compare(QLatin1String("courier"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Courier New");
    return family;
}

QFont::HintingPreference fixedPitchHinting()
{
    return QFont::PreferVerticalHinting;
}

} // namespace fw::platform
