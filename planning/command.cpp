#include "planning/command.h"

#include "evaluation/export.h"
#include "planning/collection.h"
#include "planning/export.h"
#include "planning/input.h"
#include "planning/planner.h"
#include "planning/report.h"
#include "planning/untis.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cmath>
#include <optional>

namespace fw::planning {

namespace {
    const char* const Usage
        = "Aufruf: faecherwahl-auswertung (DATEI | --wahlen WAHLEN.csv) --blockung --schienen N [--kurse KURSE.csv]\n"
          "        [--regeln REGELN.csv] [--sekunden S] [--startwert Z] --csv ORDNER [--xlsx DATEI] [--pdf DATEI]\n"
          "        [--entscheidungen DATEI] [--untis ORDNER] [--hoechstens N]\n"
          "   oder: faecherwahl-auswertung --kursplan DATEI (--untis ORDNER | --csv ORDNER | --xlsx DATEI | --pdf DATEI)…\n";

    // The options that take a value, with the German description of the help.
    struct ValueOption {
        const char* name;
        const char* valueName;
        const char* description;
    };
    const ValueOption ValueOptions[] = {
        { "wahlen", "WAHLEN.csv", "die Wahlen (Schüler;Fach;Kursart) statt einer Sammeldatei" },
        { "schienen", "N", "die Zahl der Schienen, 1 bis 64" },
        { "kurse", "KURSE.csv", "die Zahl der Kurse je Fach und Kursart (sonst vorgeschlagen)" },
        { "regeln", "REGELN.csv", "die Regeln der Planung" },
        { "sekunden", "S", "die längste Suche in Sekunden (auch „1,5“), sonst 60" },
        { "startwert", "Z", "der Startwert der Suche: derselbe gibt denselben Plan" },
        { "csv", "ORDNER", "schreibt den Plan als CSV-Dateien in den Ordner" },
        { "xlsx", "DATEI", "schreibt den Plan als Arbeitsmappe (XLSX)" },
        { "pdf", "DATEI", "schreibt den Plan als PDF: Kennzahlen, Kollisionen, Schienenplan, Kurslisten und die Kurse je Schüler" },
        { "entscheidungen", "DATEI",
            "die Entscheidungen über mehrfach gespeicherte Schüler (sonst ORDNER/entscheidungen.txt)" },
        { "untis", "ORDNER", "schreibt Kurse, Schienen und Schüler als Dateien für den Stundenplan (Untis) in den Ordner" },
        { "hoechstens", "N",
            "die größte Kursgröße der Schule: gilt für jeden Kurs ohne eigene Höchstgröße (in KURSE.csv) und, ohne "
            "--kurse, für den Vorschlag der Kurszahlen (sonst 25)" },
        { "kursplan", "DATEI",
            "gibt den Plan eines gespeicherten Kursplans (oder die ZUORDNUNG.CSV der Dateien für den Stundenplan) ohne "
            "neue Suche aus" },
    };

    QString helpText()
    {
        QString text = QString::fromUtf8(Usage)
            + QStringLiteral("\nPlant die gezählten Schüler der Sammeldatei DATEI (oder die Wahlen aus WAHLEN.csv) in "
                             "N Schienen.\n\nOptionen:\n");
        for (const ValueOption& o : ValueOptions)
            text += QStringLiteral("  --%1 %2\n      %3\n")
                        .arg(QLatin1String(o.name), QLatin1String(o.valueName), QString::fromUtf8(o.description));
        text += QStringLiteral("  -h, --help\n      zeigt diese Hilfe\n\n"
                               "Rückgabewert: 0 jede Wahl gesetzt, jede Regel und jede Kursgröße eingehalten, 1 nicht (der beste Plan "
                               "wird trotzdem geschrieben),\noffene Entscheidungen in der Sammeldatei oder eine "
                               "gekürzte Arbeitsmappe; 2 falscher Aufruf\noder eine Datei kann nicht gelesen oder "
                               "geschrieben werden.\n");
        return text;
    }

    // Seconds as a person types them: "1.5", "1,5", "90", "1e3".
    double secondsValue(const QString& text, bool& ok)
    {
        const double value = QLocale::c().toDouble(text, &ok);
        if (ok)
            return value;
        return QLocale(QLocale::German, QLocale::Germany).toDouble(text, &ok);
    }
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
    QStringList written;
    const auto usage = [&](const QString& error) {
        err << error << '\n' << Usage;
        return 2;
    };
    const auto fail = [&](const QString& error) {
        err << error << '\n';
        if (!written.isEmpty())
            err << QStringLiteral("Schon geschrieben: %1\n").arg(written.join(QStringLiteral(", ")));
        return 2;
    };

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption planning(QStringLiteral("blockung"));
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    parser.addOptions({ planning, help });
    for (const ValueOption& o : ValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString(), QString::fromLatin1(o.valueName)));
    const auto option = [](const char* name) { return QString::fromLatin1(name); };
    // Qt's own reasons are English: a value missing at the end is found before Qt gives its own.
    for (qsizetype i = 1; i < args.size(); ++i)
        for (const ValueOption& o : ValueOptions)
            if (args[i] == QStringLiteral("--") + QLatin1String(o.name) && i + 1 >= args.size())
                return usage(QStringLiteral("Nach %1 fehlt der Wert (%2).").arg(args[i], QLatin1String(o.valueName)));
    if (!parser.parse(args))
        return usage(parser.unknownOptionNames().isEmpty()
                ? QStringLiteral("Der Aufruf ist falsch.")
                : QStringLiteral("Unbekannte Option „--%1“.").arg(parser.unknownOptionNames().first()));
    if (parser.isSet(help)) {
        out << helpText();
        return 0;
    }
    for (const ValueOption& o : ValueOptions)
        if (parser.values(option(o.name)).size() > 1)
            return usage(QStringLiteral("--%1 ist mehrfach angegeben.").arg(QLatin1String(o.name)));
    const QString choices = parser.value(option("wahlen")), courses = parser.value(option("kurse")),
                  rules = parser.value(option("regeln")), folder = parser.value(option("csv")),
                  xlsx = parser.value(option("xlsx")), pdf = parser.value(option("pdf")), untis = parser.value(option("untis"));
    std::optional<evaluation::Collection> collection;

    // The exports of a plan, from the search or from a saved one. No export may replace a file that is read,
    // nor another export of this run: refused before anything is read or written.
    const auto refusal = [&](std::vector<evaluation::ReadFile> inputs) {
        QStringList targets;
        if (!folder.isEmpty())
            for (const char* name : { "schienenplan", "kurslisten", "schuelerplan", "nichtwahlen", "kennzahlen" })
                targets.append(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".csv")));
        targets << xlsx << pdf;
        if (!untis.isEmpty())
            for (const QString& name : untisFileNames())
                targets.append(QDir(untis).filePath(name));
        return evaluation::exportTargetsRefusal(targets, inputs);
    };
    const auto exportPlan = [&](const CompiledProblem& model, const Snapshot& result, const QString& source, quint64 seed) {
        const Problem& problem = model.problem();
        const std::vector<evaluation::Table> tables = planTables(model, result, seed);
        if (!folder.isEmpty()) {
            if (!QDir().mkpath(folder))
                return fail(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(folder)));
            for (const evaluation::Table& table : tables) {
                const QString path = QDir(folder).filePath(table.name + QStringLiteral(".csv"));
                if (const QString e = evaluation::writeFile(path, evaluation::csvBytes(table)); !e.isEmpty())
                    return fail(e);
                written.append(QDir::toNativeSeparators(path));
            }
        }
        if (!untis.isEmpty()) {
            if (const QString e = writeUntis(problem, result.plan, untis); !e.isEmpty())
                return fail(e);
            written.append(QDir::toNativeSeparators(untis));
        }
        QStringList cut;
        if (!xlsx.isEmpty()) {
            const evaluation::XlsxResult workbook = evaluation::writeXlsx(tables, xlsx);
            if (!workbook.error.isEmpty())
                return fail(workbook.error);
            written.append(QDir::toNativeSeparators(xlsx));
            cut = evaluation::xlsxCutNotes(workbook);
        }
        if (!pdf.isEmpty()) {
            if (const QString e = writePlanPdf(model, result, source, pdf); !e.isEmpty())
                return fail(e);
            written.append(QDir::toNativeSeparators(pdf));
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
        if (collection && (collection->problemLines > 0 || collection->replacedLines > 0))
            out << QStringLiteral("Nicht geplant: %1 Zeilen mit Problemen und %2 ersetzte Zeilen der Sammeldatei, wie in "
                                  "der Auswertung, die sie in probleme.csv aufführt.\n")
                       .arg(collection->problemLines)
                       .arg(collection->replacedLines);
        if (collection && collection->conflictLines > 0)
            out << QStringLiteral("%1 Zeilen von mehrfach gespeicherten Schülern mit verschiedener Wahl warten auf eine "
                                  "Entscheidung (im Fenster, Reiter „Probleme“); geplant ist vorerst, was die Auswertung "
                                  "vorerst zählt: die letzte Speicherung.\n")
                       .arg(collection->conflictLines);
        if (collection)
            for (const QString& line : evaluation::problemSummary(*collection))
                out << line << '\n';
        out << QStringLiteral("Ergebnis: %1%2\n").arg(verdictText(result.verdict), result.reason.isEmpty() ? QString() : QStringLiteral(" – ") + result.reason);
        out << QStringLiteral("Nichtwahlen: %1, Regelverstöße: %2, größte Kursdifferenz: %3 (Schranke %4), "
                              "untere Schranke Schienen: %5, %6 s gesucht\n")
                   .arg(f.unplaced)
                   .arg(f.rulesBroken)
                   .arg(f.largestDifference())
                   .arg(result.bounds.largestDifference())
                   .arg(result.bounds.bands)
                   .arg(result.seconds, 0, 'f', 1);
        for (const CriterionVerdict& c : criterionVerdicts(f, result.bounds))
            out << QStringLiteral("%1: %2 (Schranke %3) – %4\n")
                       .arg(c.name, c.value, c.bound, criterionVerdictWord(c));
        for (const QString& fault : f.sizeFaults)
            out << QStringLiteral("Kursgröße verfehlt: %1\n").arg(fault);
        const auto time = [](double seconds) { return seconds < 0 ? QStringLiteral("–") : QString::number(seconds, 'f', 2); };
        out << QStringLiteral("Zeiten: erster Plan nach %1 s, alle Wahlen gesetzt nach %2 s, Kursdifferenz an ihrer Schranke nach %3 s\n")
                   .arg(time(result.secondsToFirstPlan), time(result.secondsToAllPlaced), time(result.secondsToBound));
        // What the figures stand for, by subject; the pupils of each Nichtwahl are in nichtwahlen.csv.
        for (const QString& line : reportText(problem, result.plan, planReport(model, result.plan), false))
            out << line << '\n';
        for (const QString& note : cut)
            out << note << '\n';
        out << QStringLiteral("Geschrieben: %1\n").arg(written.join(QStringLiteral(", ")));
        const bool conflicts = collection && collection->conflictLines > 0;
        return f.unplaced == 0 && f.rulesBroken == 0 && f.sizeExcess == 0 && !conflicts && cut.isEmpty() ? 0 : 1;
    };

    // A saved plan is exported as it stands, without searching again.
    if (parser.isSet(option("kursplan"))) {
        for (const char* search : { "blockung", "wahlen", "schienen", "kurse", "regeln", "sekunden", "startwert", "entscheidungen", "hoechstens" })
            if (parser.isSet(option(search)))
                return usage(QStringLiteral("--kursplan gibt einen gespeicherten Plan aus; --%1 gehört zur Suche.").arg(option(search)));
        if (!parser.positionalArguments().isEmpty())
            return usage(QStringLiteral("--kursplan gibt einen gespeicherten Plan aus; eine Sammeldatei wird dazu nicht gelesen."));
        if (folder.isEmpty() && xlsx.isEmpty() && pdf.isEmpty() && untis.isEmpty())
            return usage(QStringLiteral("--kursplan: keine Ausgabe angegeben (--untis, --csv, --xlsx oder --pdf)."));
        const QString source = parser.value(option("kursplan"));
        std::vector<evaluation::ReadFile> inputs { { source, QStringLiteral("der Kursplan, der gelesen wird") } };
        if (QFileInfo(source).fileName().compare(untisFileNames().back(), Qt::CaseInsensitive) == 0)
            for (const QString& name : untisFileNames())
                inputs.push_back({ QDir(QFileInfo(source).path()).filePath(name),
                    QStringLiteral("eine der Dateien für den Stundenplan, die gelesen werden") });
        if (const QString refused = refusal(inputs); !refused.isEmpty())
            return fail(refused);
        Kursplan kursplan;
        QString error;
        if (!openPlan(source, kursplan, error))
            return fail(error);
        if (kursplan.plan.empty())
            return fail(QStringLiteral("%1: Der Kursplan enthält noch keinen Plan; bitte erst planen und den Plan speichern.").arg(source));
        const CompiledProblem model(kursplan.problem);
        if (!model.valid())
            return fail(model.error());
        Snapshot result;
        result.plan = kursplan.plan;
        result.figures = measure(model, result.plan);
        result.bounds = computeBounds(model);
        result.verdict = result.bounds.unsolvable ? Verdict::Unsolvable
            : meetsBounds(result.figures, result.bounds)      ? Verdict::Optimal
                                                               : Verdict::Open;
        result.reason = result.bounds.unsolvableReason;
        result.finished = true;
        return exportPlan(model, result, source, 0);
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return usage(QStringLiteral("Nur eine Sammeldatei kann gelesen werden."));
    if (positional.isEmpty() == !parser.isSet(option("wahlen")))
        return usage(QStringLiteral("Entweder eine Sammeldatei oder --wahlen WAHLEN.csv angeben, nicht beides."));
    if (parser.isSet(option("entscheidungen")) && positional.isEmpty())
        return usage(QStringLiteral("--entscheidungen gilt nur für eine Sammeldatei, nicht für --wahlen."));
    if (!parser.isSet(option("schienen")))
        return usage(QStringLiteral("--schienen N fehlt."));
    if (folder.isEmpty())
        return usage(QStringLiteral("--csv ORDNER fehlt."));
    bool ok = false;
    const QString bandsText = parser.value(option("schienen"));
    const int bandCount = bandsText.toInt(&ok);
    if (!ok || bandCount < 1 || bandCount > 64)
        return usage(QStringLiteral("--schienen: „%1“ ist keine Zahl von 1 bis 64.").arg(bandsText));
    Settings settings;
    if (parser.isSet(option("sekunden"))) {
        const QString text = parser.value(option("sekunden"));
        settings.seconds = secondsValue(text, ok);
        if (!ok || !std::isfinite(settings.seconds))
            return usage(QStringLiteral("--sekunden: „%1“ ist keine Zahl.").arg(text));
        if (!(settings.seconds > 0))
            return usage(QStringLiteral("--sekunden: „%1“ ist keine Zahl größer als 0.").arg(text));
        if (settings.seconds > 1e6)
            return usage(QStringLiteral("--sekunden: „%1“ ist zu groß; höchstens 1000000 Sekunden.").arg(text));
    }
    int largestSize = 0;
    if (parser.isSet(option("hoechstens"))) {
        const QString text = parser.value(option("hoechstens"));
        largestSize = text.toInt(&ok);
        if (!ok || largestSize < 1 || largestSize > MostPupils)
            return usage(QStringLiteral("--hoechstens: „%1“ ist keine Zahl von 1 bis %2.").arg(text).arg(MostPupils));
    }
    if (parser.isSet(option("startwert"))) {
        settings.seed = parser.value(option("startwert")).toULongLong(&ok);
        if (!ok)
            return usage(QStringLiteral("--startwert: „%1“ ist keine ganze Zahl ab 0.").arg(parser.value(option("startwert"))));
    }

    // No export may replace a file that is read, nor another export of this run: refused before anything
    // is read or written.
    const QString source = positional.isEmpty() ? choices : positional.front();
    const QString decisionsPath
        = positional.isEmpty() ? QString() : evaluation::decisionsFile(parser.value(option("entscheidungen")), folder);
    const std::vector<evaluation::ReadFile> inputs {
        { source, positional.isEmpty() ? QStringLiteral("die Datei der Wahlen, die gelesen wird") : QString() },
        { courses, QStringLiteral("die Datei der Kurse, die gelesen wird") },
        { rules, QStringLiteral("die Datei der Regeln, die gelesen wird") },
        { decisionsPath, QStringLiteral("die Datei der Entscheidungen, die gelesen wird") },
    };
    if (const QString refused = refusal(inputs); !refused.isEmpty())
        return fail(refused);

    Problem problem;
    QString error;
    QByteArray bytes;
    if (positional.isEmpty()) {
        if (!readInputFile(source, bytes, error) || !readChoices(bytes, source, problem, error))
            return fail(error);
    } else {
        // The collection file is read as the evaluation reads it: under the writers' lock, line by line,
        // with the coordinator's decisions about pupils saved more than once. What it counts is planned.
        evaluation::Decisions decisions;
        if (const QString e = evaluation::readDecisions(decisionsPath, decisions); !e.isEmpty())
            return fail(e);
        evaluation::FileEvaluation read = evaluation::evaluateFile(source, {}, decisions);
        if (!read.collection)
            return fail(read.error);
        collection = std::move(read.collection);
        problem = problemFromCollection(*collection);
        if (problem.pupils.empty())
            return fail(QStringLiteral("%1: Die Sammeldatei enthält keinen gezählten Schüler (%2 Zeilen, %3 mit Problemen).")
                            .arg(source)
                            .arg(collection->lines)
                            .arg(collection->problemLines));
    }
    problem.bands = bandCount;
    problem.largestSize = largestSize;
    if (!courses.isEmpty()) {
        if (!readInputFile(courses, bytes, error) || !readCourses(bytes, courses, problem, error))
            return fail(error);
    } else if (largestSize > 0) {
        proposeCourses(problem, largestSize);
    } else {
        proposeCourses(problem);
    }
    if (!rules.isEmpty()) {
        if (!readInputFile(rules, bytes, error) || !readRules(bytes, rules, problem, error))
            return fail(error);
    }
    const CompiledProblem model(std::move(problem));
    if (!model.valid())
        return fail(model.error());

    return exportPlan(model, Planner(model, settings).run(), source, settings.seed);
}

} // namespace fw::planning
