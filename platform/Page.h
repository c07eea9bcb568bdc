#pragma once
// A page of the wizard: a top-level window with fixed geometry laid out for a 1024 x 768 screen.
// Its activation handler runs once per showing, when the page has been shown and becomes the active
// window; a message box that the page opens and closes again gives it the focus back without a second
// activation (Qt sends WindowActivate again then, so the handler is not bound to that event alone).
#include "platform/WindowGone.h"

#include <QWidget>

namespace fw {

class Page : public QWidget {
    Q_OBJECT

public:
    explicit Page(QWidget* parent = nullptr);

    // Hands over: hides this page first, then shows the next one.
    void handOverTo(Page* next);
    // Shows the page maximised and makes it the active window.
    void showPage();

    // The screen-scaling rule, applied by each page at its own moment; only the first call scales.
    void applyScreenScaling();
    bool isScaled() const { return m_scaled; }

signals:
    void pageShown();
    void pageHidden();

protected:
    // Runs once per showing, see above.
    virtual void FormActivate() { }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Notices when something outside the program destroys or unmaps the visible page's window.
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void runPendingActivation();

    bool m_activationPending = false;
    bool m_scaled = false;
    platform::WindowGoneWatch m_gone;
};

} // namespace fw
