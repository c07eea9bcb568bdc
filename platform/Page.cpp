#include "platform/Page.h"

#include "platform/Platform.h"

#include <QCloseEvent>
#include <QTimer>

namespace fw {

Page::Page(QWidget* parent)
    : QWidget(parent)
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
    const QSize outer = frameGeometry().size();
    const QSize inner = size();
    const QSize target = platform::scaledOuterSize(outer, inner, screen);
    const QSize frame = outer - inner;
    // Height first, then the width read after the height has changed.
    resize(width(), target.height() - frame.height());
    resize(target.width() - (frameGeometry().width() - width()), height());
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

} // namespace fw
