// fontconfig takes a form's font name to a scalable face of its own.
#include "platform/Fonts.h"

namespace fw::platform {

QString scalableFamily(const QString& family)
{
    return family;
}

QFont::HintingPreference fixedPitchHinting()
{
    return QFont::PreferDefaultHinting;
}

} // namespace fw::platform
