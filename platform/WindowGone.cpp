#include "platform/WindowGone.h"

#include <QTimer>
#include <QWidget>
#include <utility>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <xcb/xcb.h>
#define FW_HAS_XCB 1
#endif

namespace fw::platform {

WindowGoneWatch::WindowGoneWatch(QWidget* window, std::function<void()> onGone)
    : m_window(window)
    , m_onGone(std::move(onGone))
{
}

void WindowGoneWatch::nativeEvent([[maybe_unused]] const QByteArray& eventType, [[maybe_unused]] void* message)
{
#ifdef FW_HAS_XCB
    if (eventType != "xcb_generic_event_t")
        return;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto window = xcb_window_t(m_window->winId());
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window)
            m_mapped = true;
        break;
    case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window != window)
            break;
        m_mapped = false;
        if (m_window->isVisible()) {
            // A window manager minimising the window unmaps it too, and says so a moment later; only a
            // window that is neither shown again nor minimised by then has been taken away.
            QTimer::singleShot(500, m_window, [this] { checkUnmapped(); });
        }
        break;
    case XCB_DESTROY_NOTIFY:
        // Run after Qt has finished with this event: what onGone does may close the window at once, and
        // Qt would go on handling the event with the window's platform object gone.
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window && m_window->isVisible())
            QTimer::singleShot(0, m_window, [this] { m_onGone(); });
        break;
    default:
        break;
    }
#endif
}

void WindowGoneWatch::checkUnmapped()
{
    // Hidden by the program itself (a hand-over), shown again or minimised: nothing was taken away.
    if (!m_window->isVisible() || m_mapped || (m_window->windowState() & Qt::WindowMinimized))
        return;
    m_onGone();
}

} // namespace fw::platform
