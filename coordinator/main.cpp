// faecherwahl-auswertung: the coordinator's program. Without options it opens its window (on DATEI when
// given); with --csv it writes the exports without a window and prints a short German summary.
//
//   faecherwahl-auswertung [DATEI]
//   faecherwahl-auswertung DATEI --csv ORDNER [--xlsx DATEI] [--pdf DATEI] [--entscheidungen DATEI]
//
// Exit status without a window: 0 when every line was read and checked, 1 when some line is a problem, a
// pupil saved with different choices waits for a decision, or the workbook did not hold every row or cell
// in full; 2 on a usage error or when a file cannot be read or written. With a window: 3 when it cannot be
// opened (no display).
#include "coordinator/MainWindow.h"
#include "coordinator/PlanningTab.h"
#include "evaluation/export.h"
#include "planning/command.h"
#include "platform/Memory.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTextStream>
#include <QTranslator>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using namespace fw::coordinator;
using namespace fw::evaluation;

// The status when the window cannot be opened (no display), or a fatal error ends the window.
constexpr int NoWindowStatus = 3;

struct Options {
    QString input, csv, xlsx, pdf, decisions;
    bool batch = false;
    bool help = false;
};

// The options that take a value: the name, the value's name in the help, the German description, and
// where the value goes. A further option is one more row here.
struct ValueOption {
    const char* name;
    const char* valueName;
    const char* description;
    QString Options::*target;
};
const ValueOption ValueOptions[] = {
    { "csv", "ORDNER", "schreibt alle Ansichten als CSV-Dateien in den Ordner (ohne Fenster)", &Options::csv },
    { "xlsx", "DATEI", "schreibt alle Ansichten als Arbeitsmappe (XLSX)", &Options::xlsx },
    { "pdf", "DATEI", "schreibt den Bericht (Kurszahlen und Kurslisten) als PDF", &Options::pdf },
    { "entscheidungen", "DATEI",
        "die Entscheidungen über mehrfach gespeicherte Schüler (sonst ORDNER/entscheidungen.txt)",
        &Options::decisions },
};

QString helpText()
{
    QString text = QStringLiteral("Aufruf: faecherwahl-auswertung [DATEI]\n"
                                  "        faecherwahl-auswertung DATEI --csv ORDNER [--xlsx DATEI] [--pdf DATEI]\n\n"
                                  "Liest die Sammeldatei DATEI (daten.agn) nur lesend, prüft jede Zeile und zählt die "
                                  "Kurse.\nOhne --csv öffnet sich das Fenster.\n\nOptionen:\n");
    for (const ValueOption& o : ValueOptions)
        text += QStringLiteral("  --%1 %2\n      %3\n")
                    .arg(QLatin1String(o.name), QLatin1String(o.valueName), QString::fromUtf8(o.description));
    text += QStringLiteral("  -h, --help\n      zeigt diese Hilfe\n\n"
                           "Rückgabewert ohne Fenster: 0 alles gelesen und geprüft, 1 Zeilen mit Problemen oder "
                           "offene Entscheidungen,\n2 falscher Aufruf oder eine Datei kann nicht gelesen oder "
                           "geschrieben werden.\n\nKursplanung (Blockung) ohne Fenster:\n");
    text += fw::planning::planningUsage();
    return text;
}

// The options, or the German reason they are wrong. The one place where the command line is described.
std::optional<Options> parse(const QStringList& args, QString& error)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringList { QStringLiteral("h"), QStringLiteral("help") }));
    for (const ValueOption& o : ValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString(), QString::fromLatin1(o.valueName)));
    // Qt's own reasons are English: the German ones are found before it gives its own.
    for (int i = 1; i < args.size(); ++i) {
        for (const ValueOption& o : ValueOptions)
            if (args[i] == QStringLiteral("--") + QLatin1String(o.name) && (i + 1 >= args.size() || args[i + 1].isEmpty())) {
                error = QStringLiteral("Nach %1 fehlt der Name.").arg(args[i]);
                return std::nullopt;
            }
    }
    if (!parser.parse(args)) {
        error = parser.unknownOptionNames().isEmpty()
            ? QStringLiteral("Der Aufruf ist falsch.")
            : QStringLiteral("Unbekannte Option %1.").arg(parser.unknownOptionNames().first());
        return std::nullopt;
    }
    Options o;
    o.help = parser.isSet(QStringLiteral("help"));
    for (const ValueOption& v : ValueOptions) {
        const QStringList values = parser.values(QString::fromLatin1(v.name));
        if (values.size() > 1) {
            error = QStringLiteral("Die Option --%1 ist mehrfach angegeben.").arg(QLatin1String(v.name));
            return std::nullopt;
        }
        if (!values.isEmpty()) {
            o.*v.target = values.first();
            o.batch = true;
        }
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        error = QStringLiteral("Nur eine Sammeldatei kann gelesen werden.");
        return std::nullopt;
    }
    if (!files.isEmpty())
        o.input = files.first();
    if (o.batch && (o.input.isEmpty() || o.csv.isEmpty())) {
        error = QStringLiteral("Ohne Fenster braucht das Programm eine Sammeldatei und --csv ORDNER.");
        return std::nullopt;
    }
    return o;
}

int runBatch(const Options& o)
{
    QTextStream out(stdout), err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    QStringList written;
    const auto fail = [&](const QString& error) {
        err << error << '\n';
        if (!written.isEmpty())
            err << QStringLiteral("Schon geschrieben: %1\n").arg(written.join(QStringLiteral(", ")));
        return 2;
    };

    // No export may land on a file being read, whatever path leads there, nor two exports on one file:
    // refused before anything is written.
    const QString decisionsPath = decisionsFile(o.decisions, o.csv);
    QStringList targets { o.csv };
    for (const Table& table : allTables(Collection {}))
        targets.append(QDir(o.csv).filePath(table.name + QStringLiteral(".csv")));
    targets << o.xlsx << o.pdf;
    if (const QString refusal = exportTargetsRefusal(targets,
            { { o.input, {} }, { decisionsPath, QStringLiteral("die Datei der Entscheidungen, die gelesen wird") } });
        !refusal.isEmpty())
        return fail(refusal);

    Decisions decisions;
    if (const QString error = readDecisions(decisionsPath, decisions); !error.isEmpty())
        return fail(error);

    FileEvaluation reading = evaluateFile(o.input, {}, decisions);
    if (!reading.collection)
        return fail(reading.error);
    const Collection& collection = *reading.collection;

    if (!QDir().mkpath(o.csv))
        return fail(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(o.csv)));
    const std::vector<Table> tables = allTables(collection);
    for (const Table& table : tables) {
        const QString path = QDir(o.csv).filePath(table.name + QStringLiteral(".csv"));
        if (const QString error = writeFile(path, csvBytes(table)); !error.isEmpty())
            return fail(error);
        written.append(QDir::toNativeSeparators(path));
    }
    XlsxResult xlsx;
    if (!o.xlsx.isEmpty()) {
        xlsx = writeXlsx(tables, o.xlsx);
        if (!xlsx.error.isEmpty())
            return fail(xlsx.error);
        written.append(QDir::toNativeSeparators(o.xlsx));
    }
    if (!o.pdf.isEmpty()) {
        if (const QString error = writePdfReport(collection, {}, o.input, o.pdf); !error.isEmpty())
            return fail(error);
        written.append(QDir::toNativeSeparators(o.pdf));
    }

    out << QStringLiteral("%1: %2 Zeilen gelesen, %3 Schüler gezählt, %4 Zeilen mit Problemen, %5 ersetzte Zeilen.\n")
               .arg(QFileInfo(o.input).fileName())
               .arg(collection.lines)
               .arg(collection.countedPupils())
               .arg(collection.problemLines)
               .arg(collection.replacedLines);
    if (collection.conflictLines > 0)
        out << QStringLiteral("%1 Zeilen von mehrfach gespeicherten Schülern mit verschiedener Wahl warten auf eine "
                              "Entscheidung (im Fenster, Reiter „Probleme“).\n")
                   .arg(collection.conflictLines);
    for (const QString& line : problemSummary(collection))
        out << line << '\n';
    const QStringList cut = xlsxCutNotes(xlsx);
    for (const QString& note : cut)
        out << note << '\n';
    out << QStringLiteral("Geschrieben: %1\n").arg(written.join(QStringLiteral(", ")));
    return collection.problemLines > 0 || collection.conflictLines > 0 || !cut.isEmpty() ? 1 : 0;
}

// Set once the application object stands: a fatal message before it means the window system could not be
// reached.
std::atomic<bool> applicationStarted { false };

// Qt's own warnings are English and meant for developers; the program says what the user needs in German.
// A fatal message ends the program: Qt would abort with nothing said, so the reason is told here in German
// and the program ends with its own status.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtFatalMsg)
        return;
    const char* text = applicationStarted
        ? "faecherwahl-auswertung: Das Programm muss wegen eines inneren Fehlers beendet werden.\n"
        : "faecherwahl-auswertung: Das Fenster kann nicht geöffnet werden: keine grafische Oberfläche erreichbar "
          "(ist das Programm ohne Bildschirm gestartet, etwa über eine Fernverbindung ohne Anzeige?).\n"
          "Ohne Fenster wertet es so aus: faecherwahl-auswertung DATEI --csv ORDNER\n";
    std::fputs(text, stderr);
    std::fflush(stderr);
    std::_Exit(NoWindowStatus);
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietMessages);
    // Numbers are written the German way ("65.536") in every mode, whatever the account's language.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (fw::planning::isPlanningCommand(args)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return fw::planning::runPlanningCommand(args);
    }
    QString error;
    const std::optional<Options> options = parse(args, error);
    if (options && options->help) {
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        out << helpText();
        return 0;
    }
    if (!options) {
        QTextStream err(stderr);
        err.setEncoding(QStringConverter::Utf8);
        err << error << "\n\n" << helpText();
        return 2;
    }
    if (options->batch) {
        fw::platform::keepFreedMemoryForReuse();
        // The PDF report needs fonts, not a screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runBatch(*options);
    }
    QApplication app(argc, argv);
    applicationStarted = true;
    QApplication::setApplicationName(QStringLiteral("Fächerwahl-Auswertung"));
    // Qt's own dialogs (file selection, buttons) in German, whatever the account's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    MainWindow window;
    // The course planning plans the pupils of the file that was read last.
    window.setPlanningTab(new PlanningTab);
    // A school's screen may be smaller than the window's size in its form (1024 x 768 is common), or
    // much larger.
    if (const QScreen* screen = window.screen())
        window.resize(MainWindow::sizeFor(window.size(), screen->availableGeometry().size()));
    window.show();
    if (!options->input.isEmpty())
        window.openFile(options->input);
    return app.exec();
}
