#include "platform/Page.h"

#include "platform/Platform.h"

#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

namespace fw {

Page::Page(QWidget* parent)
    : QWidget(parent)
    , m_gone(this, [] { platform::endProgram(); })
{
}

void Page::handOverTo(Page* next)
{
    hide();
    next->showPage();
}

void Page::showPage()
{
    showMaximized();
    raise();
    activateWindow();
}

void Page::applyScreenScaling()
{
    if (m_scaled)
        return;
    m_scaled = true;
    const QSize screen = platform::screenSize();
    if (screen.height() == 768 && screen.width() == 1024)
        return;
#ifdef Q_OS_WIN
    // A page that applies the rule on its activation is maximized by then. On Windows a maximized window
    // that is resized keeps its size or takes the new one, and the rule's size is the screen's plus the
    // caption: the lower part of the page, with "Seite vor" or "Ende", would be cut off. Such a page applies
    // the rule as the normal window it was made as, and then covers the screen's work area as a normal
    // window, which looks as a maximized one does.
    const bool maximized = windowState().testFlag(Qt::WindowMaximized);
    if (maximized)
        setWindowState(windowState() & ~Qt::WindowMaximized);
#endif
    const QSize outer = frameGeometry().size();
    const QSize inner = size();
    const QSize target = platform::scaledOuterSize(outer, inner, screen);
    const QSize frame = outer - inner;
    // Height first, then the width read after the height has changed.
    resize(width(), target.height() - frame.height());
    resize(target.width() - (frameGeometry().width() - width()), height());
#ifdef Q_OS_WIN
    if (maximized && QWidget::screen()) {
        const QRect area = QWidget::screen()->availableGeometry();
        const QRect outerNow = frameGeometry();
        const QRect innerNow = geometry();
        setGeometry(area.adjusted(innerNow.left() - outerNow.left(), innerNow.top() - outerNow.top(),
            innerNow.right() - outerNow.right(), innerNow.bottom() - outerNow.bottom()));
    }
#endif
    // The contents take the width ratio, on both axes, as long as they fit the screen's height with it. On
    // a screen wider than 4:3 (1024 x 600, 1280 x 720, or 1920 x 1080 at 150 % display scaling) the width
    // ratio would push the lower controls, "Seite vor" among them, below the screen, out of a pupil's reach:
    // there the height ratio holds.
    const bool widerThanReference = qint64(screen.width()) * 768 > qint64(screen.height()) * 1024;
    if (widerThanReference)
        platform::scaleContents(this, screen.height(), 768);
    else
        platform::scaleContents(this, screen.width(), 1024);
}

void Page::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_activationPending = true;
    emit pageShown();
    // Where the window system does not activate the window (offscreen, a busy window manager), the
    // activation still runs once, right after the show has been processed.
    QTimer::singleShot(0, this, [this] { runPendingActivation(); });
}

void Page::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_activationPending = false;
    emit pageHidden();
}

bool Page::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        runPendingActivation();
    return result;
}

void Page::runPendingActivation()
{
    if (!m_activationPending || !isVisible())
        return;
    m_activationPending = false;
    FormActivate();
}

void Page::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Whichever page the user closes by its frame, the program ends: no process is left without a window.
    if (event->isAccepted())
        platform::endProgram();
}

bool Page::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // A page that another client destroys or unmaps ends the program, as closing it does.
    m_gone.nativeEvent(eventType, message);
    return QWidget::nativeEvent(eventType, message, result);
}

} // namespace fw
