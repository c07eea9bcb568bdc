// faecherwahl-auswertung: the coordinator's program. Without options it opens its window (on DATEI when
// given); with --csv it writes the exports without a window and prints a short German summary.
//
//   faecherwahl-auswertung [DATEI]
//   faecherwahl-auswertung DATEI --csv ORDNER [--xlsx DATEI] [--pdf DATEI]
//
// Exit status without a window: 0 when every line was read and checked, 1 when some line is a problem,
// 2 on a usage error or when a file cannot be read or written.
#include "evaluation/MainWindow.h"
#include "evaluation/export.h"
#include "planning/command.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTextStream>
#include <QTranslator>
#include <optional>

namespace {

using namespace fw::evaluation;

const char* const Usage = "Aufruf: faecherwahl-auswertung [DATEI]\n"
                          "        faecherwahl-auswertung DATEI --csv ORDNER [--xlsx DATEI] [--pdf DATEI]\n";

struct Options {
    QString input, csv, xlsx, pdf;
    bool batch = false;
};

// The options, or the German reason they are wrong.
std::optional<Options> parse(const QStringList& args, QString& error)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        QString* target = a == QLatin1String("--csv") ? &o.csv
            : a == QLatin1String("--xlsx")            ? &o.xlsx
            : a == QLatin1String("--pdf")             ? &o.pdf
                                                      : nullptr;
        if (target) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                error = QStringLiteral("Nach %1 fehlt der Name.").arg(a);
                return std::nullopt;
            }
            *target = args[++i];
            o.batch = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("Unbekannte Option %1.").arg(a);
            return std::nullopt;
        } else if (o.input.isEmpty()) {
            o.input = a;
        } else {
            error = QStringLiteral("Nur eine Sammeldatei kann gelesen werden.");
            return std::nullopt;
        }
    }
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
    QFile file(o.input);
    if (!file.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2\n").arg(o.input, file.errorString());
        return 2;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const Collection collection = evaluate(bytes);

    QStringList written;
    const auto fail = [&](const QString& error) {
        err << error << '\n';
        return 2;
    };
    if (!QDir().mkpath(o.csv))
        return fail(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(o.csv));
    const std::vector<Table> tables = allTables(collection);
    for (const Table& table : tables) {
        const QString path = QDir(o.csv).filePath(table.name + QStringLiteral(".csv"));
        if (const QString error = writeFile(path, csvBytes(table)); !error.isEmpty())
            return fail(error);
        written.append(QDir::toNativeSeparators(path));
    }
    if (!o.xlsx.isEmpty()) {
        if (const QString error = writeXlsx(tables, o.xlsx); !error.isEmpty())
            return fail(error);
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
    constexpr int Shown = 20;
    int shown = 0;
    for (const ProblemLine& problem : collection.problems) {
        if (problem.reason.startsWith(QLatin1String("ersetzt durch")))
            continue;
        if (shown++ == Shown) {
            out << QStringLiteral("… und %1 weitere (siehe probleme.csv)\n").arg(collection.problemLines - Shown);
            break;
        }
        out << QStringLiteral("Zeile %1: %2\n").arg(problem.line).arg(problem.reason);
    }
    out << QStringLiteral("Geschrieben: %1\n").arg(written.join(QStringLiteral(", ")));
    return collection.problemLines > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.contains(QLatin1String("-h")) || args.contains(QLatin1String("--help"))) {
        QTextStream(stdout) << Usage;
        return 0;
    }
    if (fw::planning::isPlanningCommand(args)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return fw::planning::runPlanningCommand(args);
    }
    QString error;
    const std::optional<Options> options = parse(args, error);
    if (!options) {
        QTextStream err(stderr);
        err.setEncoding(QStringConverter::Utf8);
        err << error << '\n' << Usage;
        return 2;
    }
    if (options->batch) {
        // The PDF report needs fonts, not a screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runBatch(*options);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fächerwahl-Auswertung"));
    // Qt's own dialogs (file selection, buttons) in German, whatever the account's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MainWindow window;
    window.show();
    if (!options->input.isEmpty())
        window.openFile(options->input);
    return app.exec();
}
