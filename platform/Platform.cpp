#include "platform/Platform.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

namespace fw::platform {

namespace {
    QSize g_screenOverride;
    MessageHook g_messageHook;
    MessageHook g_errorHook;
    HaltHook g_haltHook;
    std::function<void()> g_endHook;

    QWidget* dialogParent()
    {
        return QApplication::activeWindow();
    }

    int scaled(int value, int num, int den)
    {
        return int(qint64(value) * num / den);
    }
} // namespace

QSize screenSize()
{
    if (g_screenOverride.isValid())
        return g_screenOverride;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return { 1024, 768 };
}

void setScreenSizeOverride(QSize size)
{
    g_screenOverride = size;
}

void setMessageHook(MessageHook hook)
{
    g_messageHook = std::move(hook);
}
void setErrorReportHook(MessageHook hook)
{
    g_errorHook = std::move(hook);
}
void setHaltHook(HaltHook hook)
{
    g_haltHook = std::move(hook);
}
void setEndProgramHook(std::function<void()> hook)
{
    g_endHook = std::move(hook);
}

void endProgram()
{
    if (g_endHook)
        g_endHook();
    else
        QCoreApplication::quit();
}

namespace {
    // A modal box, or the hook that tests and the script runner put in its place.
    void showBox(const MessageHook& hook, QMessageBox::Icon icon, const QString& text)
    {
        if (hook) {
            hook(text);
            return;
        }
        QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, dialogParent());
        box.exec();
    }
} // namespace

void showMessage(const QString& text)
{
    showBox(g_messageHook, QMessageBox::NoIcon, text);
}

void reportError(const QString& text)
{
    showBox(g_errorHook, QMessageBox::Critical, text);
}

void halt()
{
    if (g_haltHook)
        g_haltHook();
    std::exit(0);
}

QSize scaledOuterSize(QSize outer, QSize inner, QSize screen)
{
    const int height = int(qint64(inner.height()) * screen.height() / 768) + (outer.height() - inner.height());
    const int width = int(qint64(inner.width()) * screen.width() / 1024) + (outer.width() - inner.width());
    return { width, height };
}

void scaleContents(QWidget* page, int num, int den)
{
    if (num == den)
        return;
    auto scaleFont = [&](QWidget* w) {
        QFont font = w->font();
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, scaled(font.pixelSize(), num, den)));
        else
            font.setPointSizeF(font.pointSizeF() * num / den);
        w->setFont(font);
    };
    // The page's own font is what controls without a font of their own inherit.
    scaleFont(page);
    for (QObject* child : page->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        const QRect g = w->geometry();
        w->setGeometry(scaled(g.x(), num, den), scaled(g.y(), num, den), scaled(g.width(), num, den),
            scaled(g.height(), num, den));
        if (w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved))
            scaleFont(w);
    }
}

} // namespace fw::platform
