#include "platform/Platform.h"

#include "platform/Handler.h"
#include "platform/WindowGone.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTableView>
#include <QWidget>
#include <cstdlib>
#include <exception>
#include <utility>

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

QSize detail::exchangeScreenSize(QSize size)
{
    return std::exchange(g_screenOverride, size);
}
MessageHook detail::exchangeMessageHook(MessageHook hook)
{
    return std::exchange(g_messageHook, std::move(hook));
}
MessageHook detail::exchangeErrorReportHook(MessageHook hook)
{
    return std::exchange(g_errorHook, std::move(hook));
}
HaltHook detail::exchangeHaltHook(HaltHook hook)
{
    return std::exchange(g_haltHook, std::move(hook));
}
std::function<void()> detail::exchangeEndProgramHook(std::function<void()> hook)
{
    return std::exchange(g_endHook, std::move(hook));
}

void endProgram()
{
    if (g_endHook)
        g_endHook();
    else
        QCoreApplication::quit();
}

namespace {
    // A box whose window another client takes away counts as acknowledged: the pupil's road goes on
    // (after a save, to the printing of the sheets) instead of waiting on a box no one can see.
    class MessageBox : public QMessageBox {
    public:
        MessageBox(Icon icon, const QString& text, QWidget* parent)
            : QMessageBox(icon, QStringLiteral("Fächerwahl"), text, QMessageBox::Ok, parent)
            , m_gone(this, [this] { done(QMessageBox::Ok); })
        {
        }

    protected:
        bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override
        {
            m_gone.nativeEvent(eventType, message);
            return QMessageBox::nativeEvent(eventType, message, result);
        }

    private:
        WindowGoneWatch m_gone;
    };

    // A modal box, or the hook that tests and the script runner put in its place.
    void showBox(const MessageHook& hook, QMessageBox::Icon icon, const QString& text)
    {
        if (hook) {
            hook(text);
            return;
        }
        MessageBox box(icon, text, dialogParent());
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
    if (g_haltHook) {
        g_haltHook();
        throw ProgramHalted {};
    }
    std::exit(0);
}

void reportCurrentException()
{
    try {
        throw;
    } catch (const ProgramHalted&) {
    } catch (const std::exception& error) {
        reportError(QString::fromUtf8(error.what()));
    } catch (...) {
        reportError(QStringLiteral("Unbekannter Fehler"));
    }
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
    // Controls with a font of their own first: once the page's font has changed, a control that set only,
    // say, bold reports the page's new size as its own and would be scaled a second time.
    const QList<QWidget*> controls = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : controls) {
        if (!w->isWindow() && w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved))
            scaleFont(w);
    }
    // The page's own font is what controls without a font of their own inherit.
    scaleFont(page);
    for (QWidget* w : controls) {
        if (w->isWindow())
            continue;
        const QRect g = w->geometry();
        w->setGeometry(scaled(g.x(), num, den), scaled(g.y(), num, den), scaled(g.width(), num, den),
            scaled(g.height(), num, den));
        // A grid's columns and rows are sizes inside it: they shrink and grow with it, rounded down so
        // that every key and every row still fits where the unscaled grid held them.
        if (auto* grid = qobject_cast<QTableView*>(w)) {
            for (QHeaderView* header : { grid->horizontalHeader(), grid->verticalHeader() }) {
                // Setting the default size resizes every section to it, so the sizes are taken first.
                QList<int> sizes;
                for (int i = 0; i < header->count(); ++i)
                    sizes << header->sectionSize(i);
                header->setMinimumSectionSize(1);
                header->setDefaultSectionSize(scaled(header->defaultSectionSize(), num, den));
                for (int i = 0; i < header->count(); ++i)
                    header->resizeSection(i, scaled(sizes[i], num, den));
            }
            QHeaderView* top = grid->horizontalHeader();
            if (top->minimumHeight() == top->maximumHeight())
                top->setFixedHeight(scaled(top->maximumHeight(), num, den));
        }
    }
}

} // namespace fw::platform
