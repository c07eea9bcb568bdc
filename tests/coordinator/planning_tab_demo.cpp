// The tab "Kursplanung" alone in a window, for trying it out and for screenshots:
//
//   planning_tab_demo [DATEI.agn | --wahlen WAHLEN.csv | --kursplan KURSPLAN.txt] [--blocken N] [--suchzeit S]
//                     [--vergleichen | --schueler N | --menue] [--export ORDNER]
//
// --blocken N runs the search N times (1 without a number) as soon as the window shows, each for S seconds
// (default 3); --vergleichen then compares the last two variants, --schueler N opens the pupil view of the
// N-th pupil (from 0), --menue opens the menu "Bearbeiten".
// --export writes, when a search has ended, the CSV views, the XLSX, the PDF, the Kursplan file and the files
// for the timetable program into ORDNER. The window fills the screen, so that xvfb-run's screen size is the
// size looked at.
#include "coordinator/PlanningTab.h"

#include <QMainWindow>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList args = app.arguments();
    QMainWindow window;
    auto* tabPointer = new fw::coordinator::PlanningTab;
    fw::coordinator::PlanningTab& tab = *tabPointer;
    window.setCentralWidget(tabPointer);
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    edit->addAction(tab.undoAction());
    edit->addAction(tab.redoAction());
    int runs = 0;
    bool compare = false, menu = false;
    int pupil = -1;
    tab.findChild<QSpinBox*>(QStringLiteral("secondsSpin"))->setValue(3);
    QString error;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--wahlen") && i + 1 < args.size()) {
            error = tab.readChoicesFrom(args[++i]);
        } else if (args[i] == QLatin1String("--kursplan") && i + 1 < args.size()) {
            error = tab.openKursplanFrom(args[++i]);
        } else if (args[i] == QLatin1String("--blocken")) {
            runs = i + 1 < args.size() && args[i + 1].toInt() > 0 ? args[++i].toInt() : 1;
        } else if (args[i] == QLatin1String("--suchzeit") && i + 1 < args.size()) {
            tab.findChild<QSpinBox*>(QStringLiteral("secondsSpin"))->setValue(args[++i].toInt());
        } else if (args[i] == QLatin1String("--vergleichen")) {
            compare = true;
        } else if (args[i] == QLatin1String("--schueler") && i + 1 < args.size()) {
            pupil = args[++i].toInt();
        } else if (args[i] == QLatin1String("--menue")) {
            menu = true;
        } else if (args[i] == QLatin1String("--export") && i + 1 < args.size()) {
            const QString folder = args[++i];
            QObject::connect(&tab, &fw::coordinator::PlanningTab::runningChanged, &tab, [&tab, folder](bool running) {
                if (running)
                    return;
                const QDir dir(folder);
                for (const QString& fault : { tab.exportCsvTo(folder), tab.exportXlsxTo(dir.filePath("kursplanung.xlsx")),
                         tab.exportPdfTo(dir.filePath("kursplanung.pdf")), tab.saveKursplanTo(dir.filePath("kursplan.txt")),
                         tab.exportUntisTo(dir.filePath("stundenplan")) })
                    if (!fault.isEmpty())
                        std::fprintf(stderr, "%s\n", qPrintable(fault));
            });
        } else {
            QFile file(args[i]);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "planning_tab_demo: cannot read %s\n", qPrintable(args[i]));
                return 2;
            }
            tab.setCollection(fw::evaluation::evaluate(file.readAll()), args[i]);
        }
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
    }
    if (runs > 0) {
        QTimer::singleShot(500, &tab, [&tab] { tab.startBlocking(); });
        QObject::connect(&tab, &fw::coordinator::PlanningTab::runningChanged, &tab, [&, runs](bool running) {
            if (running)
                return;
            static int done = 0;
            if (++done < runs) {
                tab.findChild<QSpinBox*>(QStringLiteral("seedSpin"))->setValue(done + 1);
                QTimer::singleShot(100, &tab, [&tab] { tab.startBlocking(); });
            } else if (compare && tab.variants().size() >= 2) {
                tab.compareVariants(int(tab.variants().size()) - 2, int(tab.variants().size()) - 1);
            } else if (pupil >= 0) {
                tab.showPupil(pupil);
            } else if (menu) {
                QTimer::singleShot(300, edit, [edit, &window] { window.menuBar()->setActiveAction(edit->menuAction()); });
            }
        });
    }
    // No window manager under xvfb-run: the window takes the screen itself.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    return app.exec();
}
