#include "platform/Platform.h"

#include <QGuiApplication>
#include <QScreen>

namespace fw::platform {

namespace {
QSize g_screenOverride;
}

QSize screenSize()
{
    if (g_screenOverride.isValid())
        return g_screenOverride;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return { 1024, 768 };
}

void setScreenSizeOverride(QSize size) { g_screenOverride = size; }

} // namespace fw::platform
