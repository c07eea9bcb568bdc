#include "app/Pages.h"

#include "app/Unit1.h"
#include "choice/Unit5.h"
#include "output/Unit7.h"
#include "pages/Unit2.h"
#include "pages/Unit4.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <memory>

namespace fw {

namespace {

    // Watches the application until the other four pages are made: they are made one turn of the event
    // loop after the start page's first paint (which a window's first expose delivers at once), or at the
    // first input event, whichever comes first.
    class RemainingPages final : public QObject {
    public:
        RemainingPages() { qApp->installEventFilter(this); }
        ~RemainingPages() override { qApp->removeEventFilter(this); }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (acts(event)) {
                makeRemainingPages();
            } else if (event->type() == QEvent::Paint && watched == Form1 && !m_queued) {
                m_queued = true;
                QTimer::singleShot(0, this, [] { makeRemainingPages(); });
            }
            return false;
        }

    private:
        // An input event that can make the program do something; the pointer entering the window or
        // moving over it does not (offscreen and under X an enter event comes before the first frame).
        static bool acts(const QEvent* event)
        {
            switch (event->type()) {
            case QEvent::Enter:
            case QEvent::Leave:
            case QEvent::HoverEnter:
            case QEvent::HoverLeave:
            case QEvent::HoverMove:
            case QEvent::MouseMove:
            case QEvent::TabletMove:
            case QEvent::TabletEnterProximity:
            case QEvent::TabletLeaveProximity:
                return false;
            default:
                return event->isInputEvent();
            }
        }

        bool m_queued = false;
    };

    std::unique_ptr<RemainingPages> g_remainingPages;

    void makeStartPage()
    {
        Pupil = PupilRecord {};
        Form1 = new TForm1;
    }

    void makeOtherPages()
    {
        form2 = new Tform2;
        Form4 = new TForm4;
        Form5 = new TForm5;
        Form7 = new TForm7;
    }

} // namespace

void createPages()
{
    makeStartPage();
    makeOtherPages();
}

void createStartPage()
{
    makeStartPage();
    g_remainingPages = std::make_unique<RemainingPages>();
}

void makeRemainingPages()
{
    if (!Form1 || form2)
        return;
    if (g_remainingPages) {
        // This may run inside the watcher's own filter call, so it is deleted later.
        qApp->removeEventFilter(g_remainingPages.get());
        g_remainingPages.release()->deleteLater();
    }
    makeOtherPages();
}

void destroyPages()
{
    g_remainingPages.reset();
    delete Form7;
    delete Form5;
    delete Form4;
    delete form2;
    delete Form1;
    Form1 = nullptr;
    form2 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form7 = nullptr;
    Pupil = PupilRecord {};
}

} // namespace fw
