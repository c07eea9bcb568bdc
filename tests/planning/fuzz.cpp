// A fuzz test of the planning's inputs: random years, written as the three CSV files and as a Kursplan
// file, and the same bytes mutated (lines dropped, doubled, swapped, cells replaced by odd values, other
// line ends, other encodings, cut short, names made to collide).
//
//   planning_fuzz kommando SEED COUNT   the command line on WAHLEN/KURSE/REGELN: it must end with exit 0,
//                                      1 or 2, say why in German on 2, and every plan it writes must pass
//                                      the independent checker (checker.h), a plan of exit 0 placing all
//   planning_fuzz kursplan SEED COUNT   the Kursplan reader: a file is refused with a German reason naming
//                                      the file, or read into a plan that is sound (checked here, not by the
//                                      reader's code), measured and exported without fault, and written
//                                      back to the same bytes
//
// Prints the seed and the counts; exits 1 on the first fault with the case's files kept in a folder.
#include "checker.h"
#include "planning/export.h"
#include "planning/kursplan.h"
#include "planning/planner.h"
#include "years.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

using namespace fw;
using namespace fw::planning;

namespace {

using Rng = std::mt19937_64;

int below(Rng& rng, int n)
{
    return n <= 0 ? 0 : int(rng() % uint64_t(n));
}

bool chance(Rng& rng, int percent)
{
    return below(rng, 100) < percent;
}

struct Year {
    Problem problem;
    std::vector<Rule> rules;
    Plan plan;
};

// A small planted year and a few rules on its real names (which may well contradict each other).
Year randomYear(Rng& rng)
{
    const int bands = 3 + below(rng, 8);
    const int pupils = 2 + below(rng, 40);
    const int lkBands = 1 + below(rng, std::min(3, bands - 1));
    test::PlantedYear planted = test::plantedYear(pupils, bands, lkBands, 2 + below(rng, 4), 3 + below(rng, 8), 4 + below(rng, 18), unsigned(rng()));
    Year year { planted.problem, {}, planted.planted };
    Problem& p = year.problem;
    if (p.courseCount() == 0 || p.pupils.empty())
        return year;
    const auto course = [&] { return p.courseName(below(rng, p.courseCount())); };
    const auto band = [&] { return QString::number(1 + below(rng, bands + 1)); };
    const auto pupil = [&] { return p.pupils[std::size_t(below(rng, int(p.pupils.size())))].name; };
    for (int r = below(rng, 6); r > 0; --r) {
        Rule rule;
        rule.kind = RuleKind(below(rng, 9));
        switch (rule.kind) {
        case RuleKind::CourseInBand:
        case RuleKind::CourseNotInBand:
            rule.a = course();
            rule.b = band();
            break;
        case RuleKind::KursartInBands:
            rule.a = chance(rng, 50) ? QStringLiteral("LK") : QStringLiteral("GK");
            rule.b = QStringLiteral("%1-%2").arg(1 + below(rng, 2)).arg(2 + below(rng, bands));
            break;
        case RuleKind::CoursesTogether:
        case RuleKind::CoursesApart:
            rule.a = course();
            rule.b = course();
            break;
        case RuleKind::PupilInCourse:
        case RuleKind::PupilNotInCourse:
            rule.a = pupil();
            rule.b = course();
            break;
        case RuleKind::MostPerBand:
            rule.a = p.offers[std::size_t(below(rng, int(p.offers.size())))].subject;
            rule.b = QString::number(1 + below(rng, 3));
            break;
        case RuleKind::Teacher:
            rule.a = course();
            rule.b = QStringLiteral("L%1").arg(below(rng, 3));
            break;
        }
        year.rules.push_back(rule);
    }
    return year;
}

// Odd values for a cell: numbers out of every range, other notations, quotes and separators, names that
// collide, long and non-ASCII text, bytes that are no UTF-8.
QByteArray oddCell(Rng& rng)
{
    static const std::vector<QByteArray> cells { "", "0", "-1", "1", "2", "3", "63", "64", "65", "100", "2000000000", "99999999999", "1e7",
        "1,5", "65,536", "x", "ä", "GK1", "LK", "GK11", "\"", "\"\"", "\";\"", ";", "  ", QByteArray(300, 'A'), "Sch\xFC" "ler", "\xFF\xFE",
        QByteArray("\0", 1), "Kurs in Schiene", "Lehrkraft", "Schüler", "1-99", "3-1", "Schüler 001", "Platz", "Schiene" };
    return cells[std::size_t(below(rng, int(cells.size())))];
}

QByteArray mutate(QByteArray bytes, Rng& rng)
{
    for (int m = 1 + below(rng, 3); m > 0; --m) {
        QList<QByteArray> lines = bytes.split('\n');
        const int n = int(lines.size());
        const int i = below(rng, n), j = below(rng, n);
        switch (below(rng, 13)) {
        case 0:
            lines.removeAt(i);
            break;
        case 1:
            lines.insert(i, lines[j]);
            break;
        case 2:
            lines.swapItemsAt(i, j);
            break;
        case 3:
        case 4:
        case 5: { // a cell replaced
            QList<QByteArray> cells = lines[i].split(';');
            cells[below(rng, int(cells.size()))] = oddCell(rng);
            lines[i] = cells.join(';');
            break;
        }
        case 6:
            return lines.join(chance(rng, 50) ? "\r" : "\r\n");
        case 7: // one line in Windows-1252
            lines[i].replace("ü", "\xFC").replace("ö", "\xF6").replace("ä", "\xE4") += "\xE4";
            break;
        case 8:
            bytes.truncate(below(rng, int(bytes.size()) + 1));
            continue;
        case 9: {
            QByteArray junk;
            for (int k = below(rng, 40); k > 0; --k)
                junk += char(below(rng, 256));
            lines.insert(i, junk);
            break;
        }
        case 10:
            return "\xEF\xBB\xBF" + lines.join('\n');
        case 11: // a Kursart made to end in a digit, so course names may collide
            lines[i].replace(";GK", ";GK1").replace(";LK", ";LK1");
            break;
        case 12:
            lines[i] = lines[i].toUpper();
            break;
        }
        bytes = lines.join('\n');
    }
    return bytes;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// German, not the words of a library or the system.
bool german(const QString& text)
{
    static const char* const english[] { "Unknown option", "Missing value", "No such file", "Permission denied", "terminate", "what()",
        "Error", "error:", "QCommandLineParser" };
    for (const char* e : english)
        if (text.contains(QLatin1String(e)))
            return false;
    static const char* const words[] { "Zeile", "Datei", "Schiene", "Kurs", "Regel", "Schüler", "fehlt", "kein", "nicht", "Wahl", "Fach",
        "Ordner", "Zahl", "mehr", "Aufruf" };
    for (const char* w : words)
        if (text.contains(QString::fromUtf8(w)))
            return true;
    return false;
}

int fault(const QString& what, const QString& kept)
{
    std::fprintf(stderr, "FAULT: %s\nthe case's files: %s\n", qPrintable(what), qPrintable(kept));
    return 1;
}

int fuzzCommand(const QString& program, uint64_t seed, int count)
{
    Rng rng(seed);
    int exits[3] = { 0, 0, 0 }, mutated = 0;
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < count; ++n) {
        const Year year = randomYear(rng);
        QByteArray files[3] = { test::choicesCsv(year.problem), test::coursesCsv(year.problem), test::rulesCsv(year.rules) };
        if (chance(rng, 30)) // the sizes' columns
            files[1].replace("Fach;Kursart;Kurse\n", "Fach;Kursart;Kurse;Mindestens;Höchstens\n").replace("\n", ";;\n").replace("Höchstens;;", "Höchstens");
        const bool clean = chance(rng, 30);
        if (!clean) {
            ++mutated;
            for (int f = below(rng, 3) + 1; f > 0; --f) {
                QByteArray& file = files[below(rng, 3)];
                file = mutate(file, rng);
            }
        }
        QTemporaryDir dir;
        dir.setAutoRemove(true);
        const QStringList names { QStringLiteral("wahlen.csv"), QStringLiteral("kurse.csv"), QStringLiteral("regeln.csv") };
        for (int f = 0; f < 3; ++f)
            writeBytes(dir.filePath(names[f]), files[f]);
        QString bands = QString::number(year.problem.bands + below(rng, 3) - 1);
        if (chance(rng, 5))
            bands = QString::fromUtf8(oddCell(rng));
        QStringList args { QStringLiteral("--wahlen"), dir.filePath(names[0]), QStringLiteral("--blockung"), QStringLiteral("--schienen"), bands,
            QStringLiteral("--sekunden"), QStringLiteral("0.3"), QStringLiteral("--startwert"), QString::number(rng() % 1000),
            QStringLiteral("--csv"), dir.filePath(QStringLiteral("aus")) };
        if (clean || chance(rng, 85))
            args << QStringLiteral("--kurse") << dir.filePath(names[1]);
        if (clean || chance(rng, 85))
            args << QStringLiteral("--regeln") << dir.filePath(names[2]);

        QProcess process;
        process.start(program, args);
        const bool ended = process.waitForFinished(120000);
        const QString out = QString::fromUtf8(process.readAllStandardOutput()), err = QString::fromUtf8(process.readAllStandardError());
        const int code = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        const QString what = QStringLiteral("case %1, exit %2\n%3%4").arg(n).arg(code).arg(out, err);
        const auto keep = [&] {
            dir.setAutoRemove(false);
            return dir.path();
        };
        if (code < 0 || code > 2)
            return fault(what, keep());
        ++exits[code];
        if (code == 2) {
            if (err.trimmed().isEmpty() || !german(err))
                return fault(QStringLiteral("no German reason: ") + what, keep());
            continue;
        }
        if (!out.contains(QStringLiteral("Ergebnis: ")))
            return fault(what, keep());
        // The checker is told the choices and rules only where the files are as written: a mutated file
        // may be read differently (case, spaces, encoding) than the checker's exact reading would.
        std::vector<QStringList> choices, rules;
        if (clean) {
            choices = test::readCsv(files[0]);
            choices.erase(choices.begin());
            rules = test::readCsv(files[2]);
            rules.erase(rules.begin());
        }
        test::CheckedPlan checked = test::checkPlan(dir.filePath(QStringLiteral("aus")), choices, rules);
        // A plan of exit 1 may break rules (the checker lists each); the checker confirms their count is
        // not 0 where the figures say so. Everything else is a fault.
        if (code == 1)
            checked.faults.removeIf([](const QString& f) { return f.startsWith(QStringLiteral("Regel verletzt: ")) || f.startsWith(QStringLiteral("Lehrkraft ")); });
        // Not told the rules, the checker finds none broken; exit 1 says whether there are.
        if (!clean)
            checked.faults.removeIf([](const QString& f) { return f.startsWith(QStringLiteral("Regelverstöße: ")); });
        if (!checked.faults.isEmpty())
            return fault(what + checked.faults.mid(0, 8).join(QLatin1Char('\n')), keep());
        if (code == 0 && (checked.unplaced != 0 || checked.rulesBroken != 0))
            return fault(QStringLiteral("exit 0 with choices left out or rules broken: ") + what, keep());
    }
    std::printf("planning_fuzz kommando: seed %llu, %d cases (%d mutated): exit 0: %d, exit 1: %d, exit 2: %d; %.1f s\n",
        (unsigned long long)seed, count, mutated, exits[0], exits[1], exits[2], timer.elapsed() / 1000.0);
    return 0;
}

// The plan read is sound, checked without the reader's code: each course in a band that exists, each
// placed choice in a course of its own subject and Kursart, no pupil in two courses of one band.
QString planFault(const Problem& problem, const Plan& plan)
{
    if (plan.empty())
        return {};
    if (int(plan.bandOfCourse.size()) != problem.courseCount() || plan.courseOfChoice.size() != problem.pupils.size())
        return QStringLiteral("plan of another size");
    for (int band : plan.bandOfCourse)
        if (band < 0 || band >= problem.bands)
            return QStringLiteral("band %1 of %2").arg(band).arg(problem.bands);
    for (std::size_t p = 0; p < problem.pupils.size(); ++p) {
        const std::vector<int>& courses = plan.courseOfChoice[p];
        if (courses.size() != problem.pupils[p].choices.size())
            return QStringLiteral("pupil %1: %2 courses for %3 choices").arg(p).arg(courses.size()).arg(problem.pupils[p].choices.size());
        uint64_t used = 0;
        for (std::size_t j = 0; j < courses.size(); ++j) {
            const int c = courses[j];
            if (c < 0)
                continue;
            if (c >= problem.courseCount())
                return QStringLiteral("pupil %1: course %2").arg(p).arg(c);
            const int o = problem.pupils[p].choices[j];
            if (c < problem.firstCourse(o) || c >= problem.firstCourse(o) + problem.offers[std::size_t(o)].courses)
                return QStringLiteral("pupil %1: course %2 not of choice %3").arg(p).arg(c).arg(j);
            const uint64_t bit = uint64_t(1) << plan.bandOfCourse[std::size_t(c)];
            if (used & bit)
                return QStringLiteral("pupil %1: two courses in band %2").arg(p).arg(plan.bandOfCourse[std::size_t(c)] + 1);
            used |= bit;
        }
    }
    return {};
}

int fuzzKursplan(uint64_t seed, int count)
{
    Rng rng(seed);
    int accepted = 0, refused = 0, withPlan = 0;
    QElapsedTimer timer;
    timer.start();
    QTemporaryDir dir;
    for (int n = 0; n < count; ++n) {
        Year year = randomYear(rng);
        year.problem.rules = year.rules;
        Kursplan kursplan { year.problem, {}, {} };
        const int plan = below(rng, 3);
        if (plan == 1)
            kursplan.plan = year.plan;
        if (plan == 2) { // bands at random, pupils placed by hand's placement
            std::vector<int> bands(std::size_t(year.problem.courseCount()));
            for (int& b : bands)
                b = below(rng, year.problem.bands);
            kursplan.plan = placePupils(CompiledProblem(year.problem), bands);
        }
        const QByteArray bytes = chance(rng, 85) ? mutate(kursplanBytes(kursplan), rng) : kursplanBytes(kursplan);
        const auto keep = [&] {
            const QString path = dir.filePath(QStringLiteral("fall-%1.txt").arg(n));
            writeBytes(path, bytes);
            dir.setAutoRemove(false);
            return path;
        };
        Kursplan read;
        QString error;
        if (!readKursplan(bytes, QStringLiteral("plan.txt"), read, error)) {
            ++refused;
            if (!error.startsWith(QStringLiteral("plan.txt")) || !german(error))
                return fault(QStringLiteral("case %1: refused without a German reason naming the file: %2").arg(n).arg(error), keep());
            continue;
        }
        ++accepted;
        if (read.problem.bands < 1 || read.problem.bands > MostBands)
            return fault(QStringLiteral("case %1: accepted %2 bands").arg(n).arg(read.problem.bands), keep());
        if (const QString wrong = planFault(read.problem, read.plan); !wrong.isEmpty())
            return fault(QStringLiteral("case %1: accepted an unsound plan: %2").arg(n).arg(wrong), keep());
        // What the tab does with a file it opened: validate, bound, measure, export.
        if (validate(read.problem).isEmpty()) {
            const Bounds bounds = computeBounds(CompiledProblem(read.problem));
            if (!read.plan.empty()) {
                ++withPlan;
                Snapshot shown;
                shown.plan = read.plan;
                shown.bounds = bounds;
                shown.figures = measure(CompiledProblem(read.problem), read.plan);
                shown.verdict = meetsBounds(shown.figures, bounds) ? Verdict::Optimal : Verdict::Open;
                brokenRules(CompiledProblem(read.problem), read.plan);
                planTables(CompiledProblem(read.problem), shown, 1);
            }
        }
        // Written back and read again: the same file.
        Kursplan again;
        if (!readKursplan(kursplanBytes(read), QStringLiteral("plan.txt"), again, error) || kursplanBytes(again) != kursplanBytes(read))
            return fault(QStringLiteral("case %1: written back, it reads differently: %2").arg(n).arg(error), keep());
    }
    std::printf("planning_fuzz kursplan: seed %llu, %d files: %d refused, %d read (%d with a plan measured and exported); %.1f s\n",
        (unsigned long long)seed, count, refused, accepted, withPlan, timer.elapsed() / 1000.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool seedOk = false, countOk = false;
    const uint64_t seed = args.value(2).toULongLong(&seedOk);
    const int count = args.value(3).toInt(&countOk);
    if (args.size() != 4 || !seedOk || !countOk || (args[1] != QLatin1String("kommando") && args[1] != QLatin1String("kursplan"))) {
        std::fprintf(stderr, "usage: planning_fuzz kommando|kursplan SEED COUNT\n");
        return 2;
    }
    return args[1] == QLatin1String("kommando") ? fuzzCommand(QStringLiteral(FW_EVALUATION_PROGRAM), seed, count) : fuzzKursplan(seed, count);
}
