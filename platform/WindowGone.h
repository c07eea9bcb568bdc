#pragma once
// The window system can take a window away without asking the program: another client may destroy or
// unmap it. Qt then keeps the widget "visible" with nothing on the screen, and the pupil is left with a
// running program and no way to reach it. A top-level widget passes its native events here, and learns
// when its window has been taken away.
#include <QByteArray>
#include <functional>

class QWidget;

namespace fw::platform {

class WindowGoneWatch {
public:
    // onGone runs from the event loop, after Qt has finished with the event that told of it.
    WindowGoneWatch(QWidget* window, std::function<void()> onGone);

    void nativeEvent(const QByteArray& eventType, void* message);

private:
    void checkUnmapped();

    QWidget* m_window;
    std::function<void()> m_onGone;
    bool m_mapped = false; // as the window system last reported it
};

} // namespace fw::platform
