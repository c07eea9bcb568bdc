#include "planning/command.h"

#include "evaluation/export.h"
#include "planning/collection.h"
#include "planning/export.h"
#include "planning/input.h"
#include "planning/planner.h"
#include "planning/untis.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace fw::planning {

namespace {
    const char* const Usage
        = "Aufruf: faecherwahl-auswertung (DATEI | --wahlen WAHLEN.csv) --blockung --schienen N [--kurse KURSE.csv]\n"
          "        [--regeln REGELN.csv] [--sekunden S] [--startwert Z] --csv ORDNER [--xlsx DATEI] [--pdf DATEI]\n"
          "        [--untis ORDNER]\n"
          "   oder: faecherwahl-auswertung --kursplan DATEI (--untis ORDNER | --csv ORDNER | --xlsx DATEI | --pdf DATEI)…\n";
} // namespace

QString planningUsage()
{
    return QString::fromUtf8(Usage);
}

bool isPlanningCommand(const QStringList& args)
{
    return args.contains(QLatin1String("--blockung")) || args.contains(QLatin1String("--kursplan"));
}

int runPlanningCommand(const QStringList& args)
{
    QTextStream out(stdout), err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const auto usage = [&](const QString& error) {
        err << error << '\n' << Usage;
        return 2;
    };
    const auto fail = [&](const QString& error) {
        err << error << '\n';
        return 2;
    };

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption planning(QStringLiteral("blockung"));
    const QCommandLineOption choices(QStringLiteral("wahlen"), {}, QStringLiteral("WAHLEN.csv"));
    const QCommandLineOption bands(QStringLiteral("schienen"), {}, QStringLiteral("N"));
    const QCommandLineOption courses(QStringLiteral("kurse"), {}, QStringLiteral("KURSE.csv"));
    const QCommandLineOption rules(QStringLiteral("regeln"), {}, QStringLiteral("REGELN.csv"));
    const QCommandLineOption seconds(QStringLiteral("sekunden"), {}, QStringLiteral("S"));
    const QCommandLineOption seed(QStringLiteral("startwert"), {}, QStringLiteral("Z"));
    const QCommandLineOption csv(QStringLiteral("csv"), {}, QStringLiteral("ORDNER"));
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), {}, QStringLiteral("DATEI"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), {}, QStringLiteral("DATEI"));
    const QCommandLineOption untis(QStringLiteral("untis"), {}, QStringLiteral("ORDNER"));
    const QCommandLineOption saved(QStringLiteral("kursplan"), {}, QStringLiteral("DATEI"));
    parser.addOptions({ planning, choices, bands, courses, rules, seconds, seed, csv, xlsx, pdf, untis, saved });
    if (!parser.parse(args))
        return usage(parser.errorText());
    for (const QCommandLineOption& once : { choices, bands, courses, rules, seconds, seed, csv, xlsx, pdf, untis, saved })
        if (parser.values(once).size() > 1)
            return usage(QStringLiteral("--%1 ist mehrfach angegeben.").arg(once.names().front()));
    // No export may replace a file that was read: "" or the refusal.
    const auto refusal = [&](const QString& source) {
        QStringList targets { parser.value(xlsx), parser.value(pdf) };
        if (parser.isSet(csv))
            for (const char* name : { "schienenplan", "kurslisten", "schuelerplan", "nichtwahlen", "kennzahlen" })
                targets.append(QDir(parser.value(csv)).filePath(QLatin1String(name) + QStringLiteral(".csv")));
        if (parser.isSet(untis))
            for (const QString& name : untisFileNames())
                targets.append(QDir(parser.value(untis)).filePath(name));
        for (const QString& target : targets) {
            if (target.isEmpty())
                continue;
            for (const QString& input : { source, parser.value(courses), parser.value(rules) })
                if (const QString refused = evaluation::sameFileRefusal(target, input); !input.isEmpty() && !refused.isEmpty())
                    return refused;
        }
        return QString();
    };
    // The exports of a plan, from the search or from a saved Kursplan file.
    const auto exportPlan = [&](const Problem& problem, const Snapshot& result, const QString& source, quint64 seed) {
        const std::vector<evaluation::Table> tables = planTables(problem, result, seed);
        QStringList written;
        if (parser.isSet(csv)) {
            const QString folder = parser.value(csv);
            if (!QDir().mkpath(folder))
                return fail(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(folder));
            for (const evaluation::Table& table : tables) {
                const QString path = QDir(folder).filePath(table.name + QStringLiteral(".csv"));
                if (const QString e = evaluation::writeFile(path, evaluation::csvBytes(table)); !e.isEmpty())
                    return fail(e);
                written.append(QDir::toNativeSeparators(path));
            }
        }
        if (parser.isSet(untis)) {
            if (const QString e = writeUntis(problem, result.plan, parser.value(untis)); !e.isEmpty())
                return fail(e);
            written.append(QDir::toNativeSeparators(parser.value(untis)));
        }
        if (parser.isSet(xlsx)) {
            if (const QString e = evaluation::writeXlsx(tables, parser.value(xlsx)).error; !e.isEmpty())
                return fail(e);
            written.append(QDir::toNativeSeparators(parser.value(xlsx)));
        }
        if (parser.isSet(pdf)) {
            if (const QString e = writePlanPdf(problem, result, source, parser.value(pdf)); !e.isEmpty())
                return fail(e);
            written.append(QDir::toNativeSeparators(parser.value(pdf)));
        }

        int choiceCount = 0;
        for (const Pupil& p : problem.pupils)
            choiceCount += int(p.choices.size());
        const Figures& f = result.figures;
        out << QStringLiteral("%1: %2 Schüler, %3 Wahlen, %4 Kurse, %5 Schienen.\n")
                   .arg(QFileInfo(source).fileName())
                   .arg(problem.pupils.size())
                   .arg(choiceCount)
                   .arg(problem.courseCount())
                   .arg(problem.bands);
        out << QStringLiteral("Ergebnis: %1%2\n").arg(verdictText(result.verdict), result.reason.isEmpty() ? QString() : QStringLiteral(" – ") + result.reason);
        out << QStringLiteral("Nichtwahlen: %1, Regelverstöße: %2, größte Kursdifferenz: %3 (Schranke %4), "
                              "untere Schranke Schienen: %5, %6 s gesucht\n")
                   .arg(f.unplaced)
                   .arg(f.rulesBroken)
                   .arg(f.largestDifference())
                   .arg(result.bounds.largestDifference())
                   .arg(result.bounds.bands)
                   .arg(result.seconds, 0, 'f', 1);
        out << QStringLiteral("Geschrieben: %1\n").arg(written.join(QStringLiteral(", ")));
        return f.unplaced == 0 && f.rulesBroken == 0 ? 0 : 1;
    };

    // A saved plan is exported as it stands, without searching again.
    if (parser.isSet(saved)) {
        for (const QCommandLineOption& search : { planning, choices, bands, courses, rules, seconds, seed })
            if (parser.isSet(search))
                return usage(QStringLiteral("--kursplan gibt einen gespeicherten Plan aus; --%1 gehört zur Suche.").arg(search.names().front()));
        if (!parser.positionalArguments().isEmpty())
            return usage(QStringLiteral("--kursplan gibt einen gespeicherten Plan aus; eine Sammeldatei wird dazu nicht gelesen."));
        if (!parser.isSet(untis) && !parser.isSet(csv) && !parser.isSet(xlsx) && !parser.isSet(pdf))
            return usage(QStringLiteral("--kursplan: keine Ausgabe angegeben (--untis, --csv, --xlsx oder --pdf)."));
        Kursplan kursplan;
        QString error;
        const QString source = parser.value(saved);
        if (!openPlan(source, kursplan, error))
            return fail(error);
        if (kursplan.plan.empty())
            return fail(QStringLiteral("%1: Der Kursplan enthält noch keinen Plan; bitte erst planen und den Plan speichern.").arg(source));
        if (const QString invalid = validate(kursplan.problem); !invalid.isEmpty())
            return fail(invalid);
        if (const QString refused = refusal(source); !refused.isEmpty())
            return fail(refused);
        Snapshot result;
        result.plan = kursplan.plan;
        result.figures = measure(kursplan.problem, result.plan);
        result.bounds = computeBounds(kursplan.problem);
        result.verdict = result.bounds.unsolvable ? Verdict::Unsolvable
            : meetsBounds(result.figures, result.bounds)      ? Verdict::Optimal
                                                               : Verdict::Open;
        result.reason = result.bounds.unsolvableReason;
        result.finished = true;
        return exportPlan(kursplan.problem, result, source, 0);
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return usage(QStringLiteral("Nur eine Sammeldatei kann gelesen werden."));
    if (positional.isEmpty() == !parser.isSet(choices))
        return usage(QStringLiteral("Entweder eine Sammeldatei oder --wahlen WAHLEN.csv angeben, nicht beides."));
    if (!parser.isSet(bands))
        return usage(QStringLiteral("--schienen N fehlt."));
    if (!parser.isSet(csv) || parser.value(csv).isEmpty())
        return usage(QStringLiteral("--csv ORDNER fehlt."));
    bool ok = false;
    const int bandCount = parser.value(bands).toInt(&ok);
    if (!ok || bandCount < 1 || bandCount > 64)
        return usage(QStringLiteral("--schienen: „%1“ ist keine Zahl von 1 bis 64.").arg(parser.value(bands)));
    Settings settings;
    if (parser.isSet(seconds)) {
        settings.seconds = QLocale::c().toDouble(parser.value(seconds), &ok);
        if (!ok || !(settings.seconds > 0) || settings.seconds > 1e6)
            return usage(QStringLiteral("--sekunden: „%1“ ist keine Zahl größer als 0.").arg(parser.value(seconds)));
    }
    if (parser.isSet(seed)) {
        settings.seed = parser.value(seed).toULongLong(&ok);
        if (!ok)
            return usage(QStringLiteral("--startwert: „%1“ ist keine ganze Zahl ab 0.").arg(parser.value(seed)));
    }

    Problem problem;
    QString error;
    QByteArray bytes;
    const QString source = positional.isEmpty() ? parser.value(choices) : positional.front();
    if (positional.isEmpty()) {
        if (!readInputFile(source, bytes, error) || !readChoices(bytes, source, problem, error))
            return fail(error);
    } else {
        // The collection file is read as the evaluation reads it: under the writers' lock, line by line.
        evaluation::FileEvaluation read = evaluation::evaluateFile(source);
        if (!read.collection)
            return fail(read.error);
        const evaluation::Collection& collection = *read.collection;
        problem = problemFromCollection(collection);
        if (problem.pupils.empty())
            return fail(QStringLiteral("%1: Die Sammeldatei enthält keinen gezählten Schüler (%2 Zeilen, %3 mit Problemen).")
                            .arg(source)
                            .arg(collection.lines)
                            .arg(collection.problemLines));
    }
    problem.bands = bandCount;
    if (parser.isSet(courses)) {
        if (!readInputFile(parser.value(courses), bytes, error) || !readCourses(bytes, parser.value(courses), problem, error))
            return fail(error);
    } else {
        proposeCourses(problem);
    }
    if (parser.isSet(rules)) {
        if (!readInputFile(parser.value(rules), bytes, error) || !readRules(bytes, parser.value(rules), problem, error))
            return fail(error);
    }
    if (const QString invalid = validate(problem); !invalid.isEmpty())
        return fail(invalid);

    if (const QString refused = refusal(source); !refused.isEmpty())
        return fail(refused);

    return exportPlan(problem, Planner(problem, settings).run(), source, settings.seed);
}

} // namespace fw::planning
