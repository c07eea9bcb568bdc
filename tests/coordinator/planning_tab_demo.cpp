// The tab "Kursplanung" alone in a window, for trying it out and for screenshots:
//
//   planning_tab_demo [DATEI.agn | --wahlen WAHLEN.csv | --kursplan KURSPLAN.txt] [--blocken] [--export ORDNER]
//
// --blocken starts the search as soon as the window shows; --export writes, when a search has ended, the
// CSV views, the XLSX, the PDF, the Kursplan file and the files for the timetable program into ORDNER.
#include "coordinator/PlanningTab.h"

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
    fw::coordinator::PlanningTab tab;
    tab.resize(1280, 800);
    QString error;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--wahlen") && i + 1 < args.size()) {
            error = tab.readChoicesFrom(args[++i]);
        } else if (args[i] == QLatin1String("--kursplan") && i + 1 < args.size()) {
            error = tab.openKursplanFrom(args[++i]);
        } else if (args[i] == QLatin1String("--blocken")) {
            QTimer::singleShot(500, &tab, [&tab] { tab.startBlocking(); });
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
    tab.show();
    return app.exec();
}
