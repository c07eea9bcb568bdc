// The planning through its command line, every plan confirmed by the independent checker (checker.h), and
// the model's readers, bounds and Kursplan file.
#include "checker.h"
#include "planning/input.h"
#include "planning/kursplan.h"
#include "planning/planner.h"
#include "planning/search.h"
#include "years.h"
#include "../evaluation/sample_pupils.h"

#include <QDir>
#include <set>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fw;
using namespace fw::planning;

namespace {

struct Outcome {
    // Stays -1 for a process that crashed, which keeps a crash apart from the codes 0, 1 and 2 the
    // tests compare against.
    int exitCode = -1;
    QString out, err;
};

// Runs the evaluation program to its end and collects what it wrote. The channels stay separate so
// that a test can look for a fault message in err alone.
Outcome program(const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(FW_EVALUATION_PROGRAM), args);
    // The limit is 300000 ms, five minutes, so a --sekunden value above 300 only works for a run
    // that ends by itself.
    process.waitForFinished(300000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

// ASSERT_TRUE needs a void function and leaves only this helper: a failed open marks the test as
// failed, but the caller goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile closes when the function returns, so the bytes are on disk before a test starts
    // the program that reads them.
    file.write(bytes);
}

// A year in a folder: wahlen.csv, kurse.csv, regeln.csv.
struct YearFiles {
    // Owns the folder and removes it with everything in it, the written plan included, so check()
    // must run while this object lives.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Rows without their header, as the checker takes them.
    std::vector<QStringList> choices, rules;

    YearFiles(const Problem& problem, const std::vector<Rule>& ruleList)
    {
        writeBytes(path("wahlen.csv"), test::choicesCsv(problem));
        writeBytes(path("kurse.csv"), test::coursesCsv(problem));
        writeBytes(path("regeln.csv"), test::rulesCsv(ruleList));
        // Parsed from the same CSV bytes the program is given, so that the checker judges the plan
        // by the input files and not by the Problem in memory.
        choices = test::readCsv(test::choicesCsv(problem));
        choices.erase(choices.begin());
        rules = test::readCsv(test::rulesCsv(ruleList));
        rules.erase(rules.begin());
    }
    // Writes its result to the folder "aus" of this year. A second call uses the same folder, so
    // check() has to follow each run whose plan matters.
    Outcome plan(int bands, double seconds, QStringList extra = {}) const
    {
        return program(QStringList { QStringLiteral("--wahlen"), path("wahlen.csv"), QStringLiteral("--blockung"), QStringLiteral("--schienen"), QString::number(bands),
                           QStringLiteral("--kurse"), path("kurse.csv"), QStringLiteral("--regeln"), path("regeln.csv"),
                           QStringLiteral("--sekunden"), QString::number(seconds), QStringLiteral("--csv"), path("aus") }
            + extra);
    }
    // Hands over only the output folder and the input rows; nothing from the planner's own memory
    // reaches the checker.
    test::CheckedPlan check() const { return test::checkPlan(path("aus"), choices, rules); }
};

// The year's choices as given to --wahlen: the first argument is the file.
Outcome planChoices(const YearFiles& year, int bands, double seconds)
{
    // The options are those of YearFiles::plan in the same order, without the extra ones.
    QStringList args { QStringLiteral("--wahlen"), year.path("wahlen.csv") };
    return program(args
        + QStringList { QStringLiteral("--blockung"), QStringLiteral("--schienen"), QString::number(bands), QStringLiteral("--kurse"),
            year.path("kurse.csv"), QStringLiteral("--regeln"), year.path("regeln.csv"), QStringLiteral("--sekunden"),
            QString::number(seconds), QStringLiteral("--csv"), year.path("aus") });
}

// A macro, so that a failure is reported at the line of the test. It prints ten faults at the most
// and evaluates its argument a second time for that message, so pass a variable and not a call.
#define EXPECT_SOUND(checked) EXPECT_TRUE((checked).faults.isEmpty()) << (checked).faults.mid(0, 10).join(QLatin1Char('\n')).toStdString()

} // namespace

TEST(PlanningCommand, PlantedYearsArePlacedAndEveryPlanPassesTheChecker)
{
    struct Case {
        int pupils, bands, lkBands, lk, gk, size;
        unsigned seed;
        // Whether exit code 0 is demanded; otherwise a plan that leaves choices out also passes,
        // as long as the checker finds it sound.
        bool mustPlace;
    };
    // The small year has to be placed completely within ten seconds. The larger one, 120 pupils in
    // 11 bands, may end with choices left out.
    for (const Case& c : { Case { 60, 8, 2, 5, 10, 20, 11, true }, Case { 120, 11, 3, 8, 20, 22, 12, false } }) {
        const test::PlantedYear year = test::plantedYear(c.pupils, c.bands, c.lkBands, c.lk, c.gk, c.size, c.seed);
        // Confines the LK courses to the first lkBands bands: "1-2" for the first case, "1-3" for
        // the second.
        YearFiles files(year.problem, { { RuleKind::KursartInBands, "LK", QStringLiteral("1-%1").arg(c.lkBands), {} } });
        const Outcome run = planChoices(files, c.bands, 10);
        SCOPED_TRACE(QStringLiteral("%1 Schüler: %2%3").arg(c.pupils).arg(run.out, run.err).toStdString());
        // Both codes come with a plan to check. Code 2, which the bad input tests expect, must not
        // appear for a valid year.
        ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1);
        const test::CheckedPlan checked = files.check();
        EXPECT_SOUND(checked);
        // The exit code has to agree with the checker in both directions: 0 exactly when no choice
        // is left out and no rule is broken.
        EXPECT_EQ(checked.unplaced == 0 && checked.rulesBroken == 0, run.exitCode == 0);
        if (c.mustPlace) {
            EXPECT_EQ(run.exitCode, 0);
        }
        // The reported lower bound has to reach the number of bands the year was made with, so a
        // bound that is merely correct but weaker, such as 7 for the first case, fails.
        EXPECT_EQ(checked.figures.value("Untere Schranke Schienen"), QString::number(c.bands));
    }
}

TEST(PlanningCommand, EveryRuleKindHolds)
{
    const test::PlantedYear year = test::plantedYear(48, 6, 2, 4, 8, 16, 5);
    const Problem& p = year.problem;
    const Plan& planted = year.planted;
    // Everything below is derived from the planted plan, so without one there is nothing to build
    // the rules from.
    ASSERT_FALSE(planted.empty());
    // Rules the planted plan keeps, so a plan that places every choice under all of them exists.
    const auto name = [&](int c) { return p.courseName(c); };
    // Counts from 0, while the text of a rule counts bands from 1; hence the + 1 wherever a band
    // is written into a rule.
    const auto band = [&](int c) { return planted.bandOfCourse[std::size_t(c)]; };
    int sameA = -1, sameB = -1, apartA = -1, apartB = -1;
    for (int a = 0; a < p.courseCount(); ++a)
        for (int b = a + 1; b < p.courseCount(); ++b) {
            // Takes the first pair that shares a band and belongs to different offers, so the rule
            // that joins them ties two subjects or course types and not two parallel courses.
            if (band(a) == band(b) && sameA < 0 && p.offerOfCourse(a) != p.offerOfCourse(b))
                sameA = a, sameB = b;
            // With a > 3 and b > a the pair stays clear of courses 0 and 1, which get band rules
            // of their own below.
            if (band(a) != band(b) && apartA < 0 && a > 3)
                apartA = a, apartB = b;
        }
    // A pupil pinned to his planted course, and another kept out of a parallel course he was not in.
    int pinnedPupil = -1, pinnedCourse = -1, keptPupil = -1, keptCourse = -1;
    // Ends as soon as the second pupil is found. The first pupil with a choice that has parallel
    // courses is pinned, the next such pupil is the one kept out.
    for (int i = 0; i < int(p.pupils.size()) && keptPupil < 0; ++i)
        for (std::size_t j = 0; j < p.pupils[std::size_t(i)].choices.size(); ++j) {
            const int o = p.pupils[std::size_t(i)].choices[j];
            // An offer with a single course leaves no other course to keep a pupil out of, and
            // pinning him to it would ask nothing.
            if (p.offers[std::size_t(o)].courses < 2)
                continue;
            const int in = planted.courseOfChoice[std::size_t(i)][j];
            if (pinnedPupil < 0) {
                pinnedPupil = i, pinnedCourse = in;
            } else if (i != pinnedPupil) {
                // Picks a parallel course he is not in. If the offer's courses start at 4 and he
                // sits in 4, the result is 5; if he sits in 5 or 6, it is 4.
                keptPupil = i, keptCourse = in == p.firstCourse(o) ? in + 1 : p.firstCourse(o);
                break;
            }
        }
    ASSERT_GE(sameA, 0);
    ASSERT_GE(apartA, 0);
    ASSERT_GE(keptPupil, 0);
    // The forbidden band of course 1 is the one after its planted band, wrapping round: with 6
    // bands and index 5, (5 + 1) % 6 + 1 gives band 1, so the planted plan keeps the rule. Both
    // courses of the apart pair get the same teacher, which is possible because the planted plan
    // has them in different bands.
    const std::vector<Rule> rules {
        { RuleKind::KursartInBands, "LK", "1-2", {} },
        { RuleKind::CourseInBand, name(0), QString::number(band(0) + 1), {} },
        { RuleKind::CourseNotInBand, name(1), QString::number((band(1) + 1) % p.bands + 1), {} },
        { RuleKind::CoursesTogether, name(sameA), name(sameB), {} },
        { RuleKind::CoursesApart, name(apartA), name(apartB), {} },
        { RuleKind::PupilInCourse, p.pupils[std::size_t(pinnedPupil)].name, name(pinnedCourse), {} },
        { RuleKind::PupilNotInCourse, p.pupils[std::size_t(keptPupil)].name, name(keptCourse), {} },
        { RuleKind::MostPerBand, p.offers[std::size_t(p.offerOfCourse(apartA))].subject, "1", {} },
        { RuleKind::Teacher, name(apartA), "MÜL", {} },
        { RuleKind::Teacher, name(apartB), "MÜL", {} },
    };
    YearFiles files(p, rules);
    const Outcome run = files.plan(p.bands, 15);
    SCOPED_TRACE((run.out + run.err).toStdString());
    const test::CheckedPlan checked = files.check();
    EXPECT_SOUND(checked);
    // Since a plan that keeps all these rules is known to exist, anything but a complete placement
    // counts as a failure here.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(checked.rulesBroken, 0);
    // The teacher is shown with his courses.
    const auto lists = test::readCsv(test::fileBytes(files.path("aus/kurslisten.csv")));
    EXPECT_EQ(lists.front().last(), QStringLiteral("Lehrkraft"));
    // The course stands in the first column and the teacher in the last, so the row is found by
    // both ends whatever columns lie between.
    EXPECT_TRUE(std::any_of(lists.begin(), lists.end(), [&](const QStringList& r) { return r[0] == name(apartA) && r.last() == "MÜL"; }));
}

TEST(PlanningCommand, UnplannableYearsSayWhy)
{
    // Eleven choices each, ten bands: a bound shows it at once and names a pupil.
    const test::PlantedYear year = test::plantedYear(60, 11, 3, 6, 12, 20, 3);
    YearFiles files(year.problem, {});
    // The year is made for eleven bands and is planned with ten.
    Outcome run = files.plan(10, 2);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    test::CheckedPlan checked = files.check();
    EXPECT_SOUND(checked);
    EXPECT_EQ(checked.figures.value("Ergebnis"), QStringLiteral("unlösbar"));
    EXPECT_TRUE(checked.figures.value("Grund").contains(QStringLiteral("hat 11 Wahlen, es gibt aber nur 10 Schienen"))) << checked.figures.value("Grund").toStdString();
    // An unsolvable year still gets its plan files; the choices that found no place are counted in
    // them.
    EXPECT_GT(checked.unplaced, 0);

    // Five single courses chosen pairwise around a ring need three bands; no bound shows it with two.
    YearFiles ring(test::oddRingYear(), {});
    run = ring.plan(2, 5);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    checked = ring.check();
    EXPECT_SOUND(checked);
    // No three courses of the ring are all chosen with one another, so the largest such group has
    // two members and the bound stays at 2, one less than the ring needs.
    EXPECT_EQ(checked.figures.value("Untere Schranke Schienen"), QStringLiteral("2"));
    EXPECT_EQ(checked.unplaced, 3); // the best plan splits one pair of the ring: its three pupils lose a choice
#ifdef FW_CADICAL
    // Only a build with FW_CADICAL is held to a proof that two bands are not enough. Other builds
    // are checked by exit code, bound and number of unplaced choices.
    EXPECT_EQ(checked.figures.value("Ergebnis"), QStringLiteral("unlösbar"));
    EXPECT_TRUE(checked.figures.value("Grund").startsWith(QStringLiteral("Beweis des Lösers"))) << checked.figures.value("Grund").toStdString();
#endif
    // With three bands it is optimal and ends before its time.
    run = ring.plan(3, 600);
    EXPECT_EQ(run.exitCode, 0);
    checked = ring.check();
    EXPECT_SOUND(checked);
    EXPECT_EQ(checked.figures.value("Ergebnis"), QStringLiteral("optimal"));
}

TEST(PlanningCommand, TheSameSeedGivesTheSamePlan)
{
    const test::PlantedYear year = test::plantedYear(30, 6, 2, 3, 6, 15, 8);
    YearFiles files(year.problem, {});
    QByteArray first;
    // Both runs write to the same folder, so the bytes of the first are kept in memory for the
    // comparison.
    for (int i = 0; i < 2; ++i) {
        // One band more than the year was made with gives the search slack to finish before its 20
        // seconds are over.
        const Outcome run = files.plan(7, 20, { QStringLiteral("--startwert"), QStringLiteral("4711") });
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const test::CheckedPlan checked = files.check();
        EXPECT_SOUND(checked);
        // Equality is only asked of runs that ended by themselves: one cut off by the clock could
        // stop at a different point each time.
        ASSERT_EQ(checked.figures.value("Ergebnis"), QStringLiteral("optimal"));
        // Covers the bands of the courses as well as the pupils in them, byte for byte.
        const QByteArray plan = test::fileBytes(files.path("aus/schienenplan.csv")) + test::fileBytes(files.path("aus/kurslisten.csv"));
        if (i == 0)
            first = plan;
        else
            EXPECT_EQ(plan, first);
    }
}

TEST(PlanningCommand, ACollectionFileIsPlannedWithItsPupilsNamedAndTheirElevenCourses)
{
    QTemporaryDir dir;
    const std::vector<test::SampledPupil> pupils = test::samplePupils(40, 99);
    writeBytes(dir.filePath("daten.agn"), test::collectionFile(pupils));
    // The collection file is the plain first argument and takes the place of --wahlen.
    const Outcome run = program({ dir.filePath("daten.agn"), "--blockung", "--schienen", "13", "--sekunden", "3", "--csv", dir.filePath("aus"),
        "--xlsx", dir.filePath("plan.xlsx"), "--pdf", dir.filePath("plan.pdf") });
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err.toStdString();
    // This year has no choice or rule rows to hand over, so both lists are empty, and the loop
    // below checks the number of courses per pupil itself.
    const test::CheckedPlan checked = test::checkPlan(dir.filePath("aus"), {}, {});
    EXPECT_SOUND(checked);
    EXPECT_EQ(checked.figures.value("Schüler"), QStringLiteral("40"));
    const auto plan = test::readCsv(test::fileBytes(dir.filePath("aus/schuelerplan.csv")));
    const auto missing = test::readCsv(test::fileBytes(dir.filePath("aus/nichtwahlen.csv")));
    // Surname, comma, first name and something in brackets, as in "Ölmez, Ali (01.02.2009)". A
    // bare number or a name without the bracket does not match.
    static const QRegularExpression named(QStringLiteral("^[^,]+, [^(]+ \\(.+\\)$"));
    // Starts at 1 because row 0 is the header.
    for (std::size_t i = 1; i < plan.size(); ++i) {
        EXPECT_TRUE(named.match(plan[i][0]).hasMatch()) << plan[i][0].toStdString();
        // After the name, every filled cell of the row is a course the pupil sits in.
        int courses = int(std::count_if(plan[i].begin() + 1, plan[i].end(), [](const QString& c) { return !c.isEmpty(); }));
        // Adds the choices listed as not placed for the same pupil. Nine filled cells and two such
        // rows make 11, so a choice that vanished from both files shows up as a sum that is too
        // small.
        courses += int(std::count_if(missing.begin() + 1, missing.end(), [&](const QStringList& r) { return r[0] == plan[i][0]; }));
        EXPECT_TRUE(courses == 10 || courses == 11) << plan[i][0].toStdString() << ": " << courses;
        // Counts only the placed advanced courses, recognised by "-LK" in the course name; some
        // may be left out, so three is an upper limit and not the exact number.
        const int advanced = int(std::count_if(plan[i].begin() + 1, plan[i].end(), [](const QString& c) { return c.contains("-LK"); }));
        EXPECT_LE(advanced, 3);
    }
    // Shows only that a document of some size was written; its content is not looked at.
    EXPECT_GT(QFileInfo(dir.filePath("plan.pdf")).size(), 1000);
}

TEST(PlanningCommand, BadInputIsNamedWithFileLineAndFault)
{
    const test::PlantedYear year = test::plantedYear(30, 6, 2, 3, 6, 15, 8);
    struct Case {
        const char* name;
        QByteArray choices, courses, rules;
        // Replaces the whole tail of options and not just the number of bands, so such a case has
        // to bring --blockung and --csv itself.
        QStringList args; // replaces --schienen 6 when given
        // A part of the message in UTF-8, to be found anywhere in the error output.
        const char* message;
    };
    const QByteArray choices = test::choicesCsv(year.problem), courses = test::coursesCsv(year.problem);
    // The first and the last course of the year, which serve as two valid names in the rules
    // below.
    const QString lk = year.problem.courseName(0), gk = year.problem.courseName(year.problem.courseCount() - 1);
    // The cases start from a valid year of 30 pupils and six bands and spoil one thing. The limits
    // follow from that year: band 7 is one above the six bands, and 99 courses are more than the
    // 30 pupils. In "contradicting bands" the first rule leaves only band 1 and the second takes
    // it away, so no band remains.
    const std::vector<Case> cases {
        { "empty choices", "", courses, "Regel;A;B\n", {}, "wahlen.csv: Die Datei ist leer." },
        { "wrong header", "Name;Fach;Kursart\nA;B;C\n", courses, "Regel;A;B\n", {}, "wahlen.csv, Zeile 1: Die Kopfzeile muss „Schüler;Fach;Kursart“" },
        { "missing field", choices + "Schüler 999;Mathematik\n", courses, "Regel;A;B\n", {}, "3 Felder erwartet, 2 gefunden" },
        { "choice twice", choices + "Schüler 001;" + year.problem.offers[std::size_t(year.problem.pupils[0].choices[0])].subject.toUtf8() + ";"
              + year.problem.offers[std::size_t(year.problem.pupils[0].choices[0])].kursart.toUtf8() + "\n",
            courses, "Regel;A;B\n", {}, "schon in Zeile" },
        { "unknown course", choices, courses, "Regel;A;B\nKurs in Schiene;Mathe-LK9;1\n", {}, "regeln.csv, Zeile 2: Regel „Kurs in Schiene;Mathe-LK9;1“: Den Kurs „Mathe-LK9“ gibt es nicht." },
        { "unknown pupil", choices, courses, "Regel;A;B\nSchüler in Kurs;Niemand;" + lk.toUtf8() + "\n", {}, "Den Schüler „Niemand“ gibt es nicht." },
        { "band out of range", choices, courses, "Regel;A;B\nKurs in Schiene;" + lk.toUtf8() + ";7\n", {}, "„7“ ist keine Schiene von 1 bis 6." },
        { "unknown rule", choices, courses, "Regel;A;B\nKurs immer;" + lk.toUtf8() + ";1\n", {}, "regeln.csv, Zeile 2: Die Regel „Kurs immer“ gibt es nicht." },
        { "contradicting bands", choices, courses, "Regel;A;B\nKurs in Schiene;" + lk.toUtf8() + ";1\nKurs nicht in Schiene;" + lk.toUtf8() + ";1\n", {},
            "keine Schiene: sie widersprechen sich" },
        { "together and apart", choices, courses,
            "Regel;A;B\nKurse in einer Schiene;" + lk.toUtf8() + ";" + gk.toUtf8() + "\nKurse nicht in einer Schiene;" + lk.toUtf8() + ";" + gk.toUtf8() + "\n",
            {}, "die Regeln widersprechen sich" },
        { "no course", choices, "Fach;Kursart;Kurse\n" + courses.mid(courses.indexOf('\n') + 1).replace(";3\n", ";0\n").replace(";2\n", ";0\n").replace(";1\n", ";0\n"),
            "Regel;A;B\n", {}, "Wahlen, aber keinen Kurs." },
        { "more courses than pupils", choices, QByteArray(courses).replace(";1\n", ";99\n").replace(";2\n", ";99\n"), "Regel;A;B\n", {},
            "mehr Kurse als Schüler" },
        { "row missing in KURSE", choices, "Fach;Kursart;Kurse\n", "Regel;A;B\n", {}, "kurse.csv: Für " },
        { "no bands", choices, courses, "Regel;A;B\n", { "--blockung", "--csv", "x" }, "--schienen N fehlt." },
        { "bands not a number", choices, courses, "Regel;A;B\n", { "--blockung", "--schienen", "zwölf", "--csv", "x" }, "keine Zahl von 1 bis 64" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        writeBytes(dir.filePath("wahlen.csv"), c.choices);
        writeBytes(dir.filePath("kurse.csv"), c.courses);
        writeBytes(dir.filePath("regeln.csv"), c.rules);
        QStringList args { "--wahlen", dir.filePath("wahlen.csv"), "--kurse", dir.filePath("kurse.csv"), "--regeln", dir.filePath("regeln.csv") };
        // One second is enough, since these inputs have to be refused and not searched.
        args += c.args.isEmpty() ? QStringList { "--blockung", "--schienen", "6", "--sekunden", "1", "--csv", dir.filePath("aus") } : c.args;
        const Outcome run = program(args);
        // 2 stands for refused input, while 1 means a plan that is not complete.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        // Input has to be checked before the output folder is made, so that a refused year leaves
        // nothing that looks like a result.
        EXPECT_FALSE(QDir(dir.filePath("aus")).exists());
    }
    // A collection file and --wahlen at once, and a folder in place of a file.
    QTemporaryDir dir;
    EXPECT_EQ(program({ dir.path(), "--wahlen", dir.path(), "--blockung", "--schienen", "3", "--csv", "x" }).exitCode, 2);
    const Outcome folder = program({ "--wahlen", dir.path(), "--blockung", "--schienen", "3", "--csv", dir.filePath("aus") });
    EXPECT_EQ(folder.exitCode, 2);
    // Only asks that something is said; the wording for a folder is not fixed here.
    EXPECT_FALSE(folder.err.isEmpty());
}

TEST(Kursplan, ProblemRulesAndPlanComeBackAsSaved)
{
    const test::PlantedYear year = test::plantedYear(30, 6, 2, 3, 6, 15, 8);
    // The third member holds the variants; this plan has none.
    Kursplan saved { year.problem, year.planted, {} };
    // A semicolon and quotation marks inside the name force the writer to quote the field and the
    // reader to undo it; unquoted, the name would break into two fields.
    saved.problem.pupils[0].name = QStringLiteral("Ölmez; \"Ali\"");
    saved.problem.offers[0].least = 5;
    saved.problem.offers[0].most = 28;
    saved.problem.rules = { { RuleKind::CourseInBand, year.problem.courseName(0), "1", {} }, { RuleKind::Teacher, year.problem.courseName(1), "MÜL", {} } };
    // -1 marks a choice without a course. The file has to carry such a gap, or the pupil's
    // remaining courses would shift.
    saved.plan.courseOfChoice[1][0] = -1;
    QTemporaryDir dir;
    // saveKursplan returns the error text, so an empty string means success.
    ASSERT_EQ(saveKursplan(saved, dir.filePath("plan.kursplan")), QString());
    Kursplan opened;
    QString error;
    ASSERT_TRUE(openKursplan(dir.filePath("plan.kursplan"), opened, error)) << error.toStdString();
    EXPECT_EQ(kursplanBytes(opened), kursplanBytes(saved));
    // Equal bytes alone would miss a value the writer drops, since it would be absent from both
    // sides. The fields are therefore compared one by one as well.
    EXPECT_EQ(opened.problem.pupils[0].name, saved.problem.pupils[0].name);
    EXPECT_EQ(opened.plan.courseOfChoice, saved.plan.courseOfChoice);
    EXPECT_EQ(opened.plan.bandOfCourse, saved.plan.bandOfCourse);
    EXPECT_EQ(opened.problem.offers[0].most, 28);
    EXPECT_EQ(opened.problem.rules.size(), 2u);

    QByteArray bytes = kursplanBytes(saved);
    // An empty file, a number that is none, an unknown line type and a band for a course that
    // belongs to no subject; the replaced text "Schienen;6" relies on the year having six bands.
    for (const auto& [broken, message] : std::vector<std::pair<QByteArray, const char*>> {
             { "", "erste Zeile" },
             { QByteArray(bytes).replace("Schienen;6", "Schienen;x"), "Zeile 2: Die Zahl der Schienen" },
             { QByteArray(bytes).replace("Platz;", "Platz2;"), "Unbekannte Zeile" },
             { bytes + "Schiene;Nichts-GK1;1\n", "„Schiene;KURS;N“" } }) {
        EXPECT_FALSE(readKursplan(broken, "plan.kursplan", opened, error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(message))) << error.toStdString();
    }
}

// A file as the program wrote it before it kept variants: read as it stands, and written again unchanged.
TEST(Kursplan, AFileWithoutVariantsReadsAsBefore)
{
    const QByteArray written = QByteArrayLiteral("Kursplan;1\n"
                                                 "Schienen;3\n"
                                                 "Fach;Mathematik;LK;1;0;0\n"
                                                 "Fach;Deutsch;GK;2;0;25\n"
                                                 "Regel;Kurs in Schiene;Mathematik-LK1;1\n"
                                                 "Regel;Lehrkraft;Deutsch-GK1;MÜL\n"
                                                 "Schüler;Ölmez, Ali (01.02.2009);Mathematik;LK;Deutsch;GK\n"
                                                 "Schüler;Berg, Eva (13.07.2008);Deutsch;GK\n"
                                                 "Schiene;Mathematik-LK1;1\n"
                                                 "Schiene;Deutsch-GK1;2\n"
                                                 "Schiene;Deutsch-GK2;3\n"
                                                 "Platz;Ölmez, Ali (01.02.2009);Mathematik-LK1;Deutsch-GK1\n"
                                                 "Platz;Berg, Eva (13.07.2008);Deutsch-GK2\n");
    Kursplan read;
    QString error;
    ASSERT_TRUE(readKursplan(written, "alt.txt", read, error)) << error.toStdString();
    EXPECT_TRUE(read.variants.empty());
    // Bands count from 1 in the file and from 0 in memory. The courses are numbered in the order
    // of the "Fach" lines: Mathematik-LK1 is 0, Deutsch-GK1 is 1 and Deutsch-GK2 is 2.
    EXPECT_EQ(read.plan.bandOfCourse, (std::vector<int> { 0, 1, 2 }));
    // Without variants the writer has to keep the first line "Kursplan;1"; the next test expects
    // "Kursplan;2" once there are some.
    EXPECT_EQ(kursplanBytes(read), written);
}

TEST(Kursplan, VariantsComeBackAsSavedAndABrokenOneIsRefused)
{
    const test::PlantedYear year = test::plantedYear(30, 6, 2, 3, 6, 15, 8);
    Kursplan saved { year.problem, year.planted, {} };
    std::vector<int> shifted = year.planted.bandOfCourse;
    // Moves every course one band on, the last band to the first: of six bands, index 5 becomes 0.
    // Courses that shared a band still do, so the second variant differs in its bands but clashes
    // no more than the planted plan.
    for (int& band : shifted)
        band = (band + 1) % year.problem.bands;
    const QDateTime made(QDate(2026, 12, 18), QTime(2, 14, 5));
    saved.variants.push_back({ QStringLiteral("Blocken 1"), made, 7, year.planted });
    // The name needs quoting in the file, and placePupils seats the pupils for the shifted bands
    // so that the variant is a consistent plan the reader accepts.
    saved.variants.push_back({ QStringLiteral("Von Hand; \"Kopie\""), made.addSecs(60), 0, placePupils(CompiledProblem(year.problem), shifted) });
    const QByteArray bytes = kursplanBytes(saved);
    EXPECT_TRUE(bytes.startsWith("Kursplan;2\n"));
    Kursplan opened;
    QString error;
    ASSERT_TRUE(readKursplan(bytes, "plan.txt", opened, error)) << error.toStdString();
    ASSERT_EQ(opened.variants.size(), 2u);
    EXPECT_EQ(opened.variants[1].name, saved.variants[1].name);
    EXPECT_EQ(opened.variants[1].made, made.addSecs(60));
    EXPECT_EQ(opened.variants[0].seed, 7u);
    EXPECT_EQ(opened.variants[1].plan.bandOfCourse, saved.variants[1].plan.bandOfCourse);
    EXPECT_EQ(opened.variants[1].plan.courseOfChoice, saved.variants[1].plan.courseOfChoice);
    EXPECT_EQ(opened.plan.bandOfCourse, saved.plan.bandOfCourse);
    // Reading and writing again must change nothing, the plan shown and both variants included.
    EXPECT_EQ(kursplanBytes(opened), bytes);

    // A variant is checked as the plan shown is; a fault names the line or the variant.
    const int second = int(bytes.indexOf("Variante;\"Von Hand"));
    ASSERT_GT(second, 0);
    const QByteArray secondVariant = bytes.mid(second);
    // The first "Platz" line of the second variant with its line end: the length runs from the
    // start of "Platz;" to the next newline, plus 1 for the newline itself.
    const QByteArray firstPlatz = secondVariant.mid(secondVariant.indexOf("Platz;"), secondVariant.indexOf('\n', secondVariant.indexOf("Platz;")) - secondVariant.indexOf("Platz;") + 1);
    // In order: a time that is no date, a pupil without his place line, and a variant that ends
    // right after its heading. The second case cuts the line only from the text after the second
    // heading, so the plan shown and the first variant stay whole and the fault has to name "Von
    // Hand".
    for (const auto& [broken, message] : std::vector<std::pair<QByteArray, const char*>> {
             { QByteArray(bytes).replace("Variante;Blocken 1;2026-12-18T02:14:05;7", "Variante;Blocken 1;gestern;7"), "„Variante;NAME;" },
             { bytes.left(second) + QByteArray(secondVariant).replace(firstPlatz, ""), "Variante „Von Hand" },
             { bytes + "Variante;Leer;2026-12-18T02:14:05;1\n", "Eine Variante ohne Zeilen „Schiene“" } }) {
        EXPECT_FALSE(readKursplan(broken, "plan.txt", opened, error)) << message;
        EXPECT_TRUE(error.contains(QString::fromUtf8(message))) << error.toStdString();
    }
}

// The one table of rule kinds: every kind has its row, and its name reads back whatever its case.
TEST(RuleKinds, EveryKindHasOneRowAndItsNameReadsBack)
{
    std::set<RuleKind> kinds;
    std::set<QString> names;
    for (const RuleKindInfo& info : ruleKinds()) {
        kinds.insert(info.kind);
        names.insert(QString::fromUtf8(info.name));
        // Starts as Teacher, so a lookup that returns true without setting its result is noticed
        // for the other kinds.
        RuleKind read = RuleKind::Teacher;
        // Spaces around the name and capital letters must not matter, as in "  KURS IN SCHIENE ".
        EXPECT_TRUE(ruleKindFromName(QStringLiteral("  ") + QString::fromUtf8(info.name).toUpper() + QStringLiteral(" "), read));
        EXPECT_EQ(read, info.kind);
        EXPECT_EQ(ruleKindName(info.kind), QString::fromUtf8(info.name));
        // Compares addresses: the lookup has to return the table's own row. A second row for the
        // same kind would fail here, as only one of the two can be returned.
        EXPECT_EQ(&ruleKindInfo(info.kind), &info);
    }
    // Relies on Teacher being the last kind and on the values running from 0 without gaps. A kind
    // added after it needs this line changed.
    EXPECT_EQ(kinds.size(), std::size_t(int(RuleKind::Teacher) + 1));
    EXPECT_EQ(names.size(), kinds.size());
    RuleKind unknown;
    // One letter more than "Kurs in Schiene": a name has to match as a whole, not by its
    // beginning.
    EXPECT_FALSE(ruleKindFromName(QStringLiteral("Kurs in Schienen"), unknown));
}

TEST(Model, BoundsAndPlacementByHand)
{
    Problem ring = test::oddRingYear();
    const Bounds bounds = computeBounds(CompiledProblem(ring));
    EXPECT_EQ(bounds.bands, 2);
    EXPECT_FALSE(bounds.unsolvable);
    // Three single courses chosen pairwise need three bands: the clique bound.
    Problem triangle;
    triangle.bands = 2;
    for (const char* s : { "A", "B", "C" })
        triangle.offers.push_back({ s, "GK", 1, 0, 0, {} });
    // x takes A and B, y takes B and C, z takes C and A, so no two of the three courses can share
    // a band without costing a pupil a choice.
    triangle.pupils = { { "x", { 0, 1 } }, { "y", { 1, 2 } }, { "z", { 2, 0 } } };
    const Bounds clique = computeBounds(CompiledProblem(triangle));
    EXPECT_EQ(clique.bands, 3);
    // The bound of 3 is above the 2 bands given, which already proves the year unsolvable without
    // a search.
    EXPECT_TRUE(clique.unsolvable);
    EXPECT_TRUE(clique.unsolvableReason.contains("A-GK1, B-GK1, C-GK1")) << clique.unsolvableReason.toStdString();

    // A course moved by hand: its pupils follow, the figures say what it costs.
    Problem three = triangle;
    three.bands = 3;
    // v has only course A, so he keeps his place wherever A is moved and shows that others are not
    // disturbed.
    three.pupils = { { "x", { 0, 1 } }, { "y", { 1, 2 } }, { "v", { 0 } } };
    Plan plan = placePupils(CompiledProblem(three), { 0, 1, 2 });
    EXPECT_EQ(measure(CompiledProblem(three), plan).unplaced, 0);
    // A moves to the band of B. Only x has both and loses one of them; y still has B and C in
    // different bands, and v has A alone, which makes one unplaced choice.
    plan = placePupils(CompiledProblem(three), { 1, 1, 2 });
    EXPECT_EQ(plan.bandOfCourse, (std::vector<int> { 1, 1, 2 }));
    EXPECT_EQ(measure(CompiledProblem(three), plan).unplaced, 1);
    EXPECT_EQ(plan.courseOfChoice[2], std::vector<int> { 0 });
    // Which of his two choices x loses is left open, so the index is looked up. The first 36
    // characters end just after "(S", before the band and course that would depend on it.
    EXPECT_EQ(unplacedReason(CompiledProblem(three), plan, 0, plan.courseOfChoice[0][0] < 0 ? 0 : 1).left(36), QStringLiteral("kein Kurs in einer freien Schiene (S"));

    // Two courses of the left-out offer in one band: the band is named once.
    Problem twice;
    twice.bands = 2;
    // Courses 0 and 1 belong to A and course 2 to B, since courses are numbered offer by offer.
    twice.offers = { { "A", "GK", 2, 0, 0, {} }, { "B", "GK", 1, 0, 0, {} } };
    twice.pupils = { { "x", { 1, 0 } }, { "y", { 0 } } };
    plan = placePupils(CompiledProblem(twice), { 0, 0, 0 });
    // x lists B first and has to sit in it, so that A is the choice left out and B-GK1 the course
    // that the reason below names.
    ASSERT_EQ(plan.courseOfChoice[0][0], 2);
    EXPECT_EQ(unplacedReason(CompiledProblem(twice), plan, 0, 1), QStringLiteral("kein Kurs in einer freien Schiene (Schiene 1 mit B-GK1)"));
}

TEST(Planner, CancelStopsAtOnceWithTheBestPlanSoFar)
{
    const test::PlantedYear year = test::plantedYear(150, 12, 3, 8, 22, 24, 7);
    Planner planner(CompiledProblem(year.problem), Settings { 600, 1, 2, true });
    int calls = 0;
    const Snapshot result = planner.run([&](const Snapshot& s) {
        // Cancels from inside the callback, while run() is still on the stack, so cancel() must
        // not wait for the run to end.
        if (++calls == 1)
            planner.cancel();
        // Holds for the very first snapshot too: a run cancelled at any report already has a plan
        // to give back.
        EXPECT_FALSE(s.plan.empty());
    });
    EXPECT_TRUE(result.finished);
    EXPECT_FALSE(result.plan.empty());
    // A loose limit that leaves room for slow machines and still catches a run that goes on after
    // the cancel.
    EXPECT_LT(result.seconds, 120);
    // After the run, snapshot() has to show the same result that run() returned and not an earlier
    // state.
    EXPECT_EQ(planner.snapshot().figures, result.figures);
}

namespace {

// The readers and validate() in the order the command line runs them: "" when the year can be planned,
// else the first German reason.
QString readYear(const QByteArray& choices, const QByteArray& courses, const QByteArray& rules, int bands = 6)
{
    Problem problem;
    QString error;
    if (!readChoices(choices, "wahlen.csv", problem, error))
        return error;
    // Set before the rules are read, since they name bands by number and those are judged against
    // this count.
    problem.bands = bands;
    // Empty bytes mean that no course file was given, and the numbers of courses are proposed from
    // the choices instead. Empty rules are likewise skipped and not reported as an empty file.
    if (courses.isEmpty())
        proposeCourses(problem);
    else if (!readCourses(courses, "kurse.csv", problem, error))
        return error;
    if (!rules.isEmpty() && !readRules(rules, "regeln.csv", problem, error))
        return error;
    return validate(problem);
}

} // namespace

TEST(Input, EveryFileIsCheckedAsAWholeAndAFaultNamedAtItsLine)
{
    const test::PlantedYear year = test::plantedYear(30, 6, 2, 3, 6, 15, 8);
    const QByteArray choices = test::choicesCsv(year.problem), courses = test::coursesCsv(year.problem);
    // The untouched year has to pass, or the faults expected below could come from the year
    // itself.
    ASSERT_EQ(readYear(choices, courses, "Regel;A;B\n"), QString());

    // Eleven courses of "Physik" "GK" and one of "Physik" "GK1" both make "Physik-GK11".
    QByteArray clash = "Schüler;Fach;Kursart\n";
    // Twelve pupils, so that eleven courses of Physik are still fewer than its pupils and the
    // clash of names is the only fault.
    for (int p = 0; p < 12; ++p)
        clash += "P" + QByteArray::number(p) + ";Physik;GK\n";
    clash += "P0;Physik;GK1\n";
    // More pupils than a year has, more choices than bands, more courses and rules than a year uses.
    QByteArray crowd = "Schüler;Fach;Kursart\n";
    for (int p = 0; p <= MostPupils; ++p)
        crowd += "P" + QByteArray::number(p) + ";Physik;GK\n";
    QByteArray busy = "Schüler;Fach;Kursart\n";
    for (int p = 0; p < MostPupils; ++p)
        for (int c = 0; c < 16; ++c)
            busy += "P" + QByteArray::number(p) + ";F" + QByteArray::number(c) + ";GK\n";
    QByteArray greedy = "Schüler;Fach;Kursart\n";
    for (int c = 0; c <= MostBands; ++c)
        greedy += "P;Fach " + QByteArray::number(c) + ";GK\n";
    QByteArray manyRules = "Regel;A;B\n";
    for (int r = 0; r <= MostRules; ++r)
        manyRules += "Lehrkraft;Physik-GK1;L" + QByteArray::number(r % 7) + "\n";
    QByteArray oneWindowsLine = choices;
    oneWindowsLine.insert(oneWindowsLine.indexOf('\n', oneWindowsLine.indexOf('\n') + 1) + 1, "M\xFCller;Physik;GK\n");
    struct Case {
        const char* name;
        QByteArray choices, courses, rules;
        const char* message; // "" when the year is accepted
    };
    // A file wholly in Windows-1252 is accepted, while a single such line among UTF-8 lines is
    // refused and named, since no one encoding fits the whole file.
    const std::vector<Case> cases {
        // Line ends of an old Mac: each line is a line, and a fault quotes only its own.
        { "CR line ends", QByteArray(choices).replace('\n', '\r'), QByteArray(courses).replace('\n', '\r'), "Regel;A;B\r", "" },
        { "CR line ends, a fault", QByteArray(choices).replace('\n', '\r') + "Schüler 999;Mathematik\r", courses, "",
            "wahlen.csv, Zeile " },
        { "Windows-1252 throughout", QByteArray("Sch\xFCler;Fach;Kursart\nM\xFCller;Physik;GK\n"), "", "", "" },
        { "one Windows-1252 line in UTF-8", oneWindowsLine, courses, "", "wahlen.csv, Zeile 3: Die Zeile ist nicht in UTF-8" },
        { "names made twice", clash, "Fach;Kursart;Kurse\nPhysik;GK;11\nPhysik;GK1;1\n", "",
            "kurse.csv, Zeile 3: Der Kursname „Physik-GK11“ entsteht aus Physik (GK) und aus Physik (GK1)" },
        { "more pupils than a year", crowd, "", "", "wahlen.csv, Zeile 2002: Mehr als 2000 Schüler" },
        { "more choices than a year", busy, "", "", "wahlen.csv, Zeile 30002: Mehr als 30000 Wahlen" },
        { "more choices than bands", greedy, "", "", "wahlen.csv, Zeile 66: „P“ hat mehr als 64 Wahlen" },
        { "course count beyond a year", choices, courses + "Extra;GK;2000000000\n", "", "2000000000 Kurse sind mehr, als ein Jahrgang nutzen kann" },
        { "more rules than a year", choices, courses, manyRules, "regeln.csv, Zeile 5002: Mehr als 5000 Regeln" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = readYear(c.choices, c.courses, c.rules);
        if (!*c.message) {
            EXPECT_EQ(error, QString());
            continue;
        }
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        // A reader that missed the CR line ends would take the file for one line and quote all of
        // it; the length limit catches that.
        EXPECT_LT(error.size(), 400) << "quotes more than its line";
    }
}

TEST(Input, RulesThatContradictOnlyTogetherAreNamedEachWithItsLine)
{
    const test::PlantedYear year = test::plantedYear(30, 6, 2, 3, 6, 15, 8);
    const Problem& p = year.problem;
    const QByteArray choices = test::choicesCsv(p), courses = test::coursesCsv(p);
    // Two parallel courses of one offer, a course of another, and a pupil of the first.
    int offer = 0;
    // Needs a year in which some offer has two courses; whoever changes the seed or the sizes has
    // to keep that true.
    while (p.offers[std::size_t(offer)].courses < 2)
        ++offer;
    const int first = p.firstCourse(offer);
    const QByteArray lk = p.courseName(first).toUtf8(), lk2 = p.courseName(first + 1).toUtf8();
    // Takes the last course, unless the pair is the last two: of 12 courses a pair starting at 10
    // covers 10 and 11, and course 0 is taken instead.
    const QByteArray gk = p.courseName(first == p.courseCount() - 2 ? 0 : p.courseCount() - 1).toUtf8();
    QByteArray pupil;
    // No break, so the last pupil with this choice is used; which one it is does not matter for
    // the case.
    for (const Pupil& pu : p.pupils)
        if (std::find(pu.choices.begin(), pu.choices.end(), offer) != pu.choices.end())
            pupil = pu.name.toUtf8();
    ASSERT_FALSE(pupil.isEmpty());
    const QByteArray lkKursart = p.offers[std::size_t(offer)].kursart.toUtf8();
    const QByteArray lkSubject = p.offers[std::size_t(offer)].subject.toUtf8();
    struct Case {
        const char* name;
        QByteArray rules; // after the header, with a neutral rule first so the lines are not 2, 3, …
        std::vector<int> lines; // each named in the message
    };
    const QByteArray neutral = "Lehrkraft;" + gk + ";XYZ\n";
    QByteArray busyTeacher = neutral;
    for (int k = 0; k < 7; ++k)
        busyTeacher += "Lehrkraft;" + p.courseName(k).toUtf8() + ";T\n";
    // The contradictions only appear when rules are combined. In "joined through a third", lk goes
    // with lk2 and lk2 with gk, so lk and gk share a band, which the third rule forbids; all three
    // lines, 3, 4 and 5, have to be named.
    const std::vector<Case> cases {
        { "a band range and a band", neutral + "Kursart in Schienen;" + lkKursart + ";1-2\nKurs in Schiene;" + lk + ";5\n", { 3, 4 } },
        { "joined, each fixed elsewhere",
            neutral + "Kurs in Schiene;" + lk + ";1\nKurse in einer Schiene;" + lk + ";" + gk + "\nKurs in Schiene;" + gk + ";2\n", { 3, 4, 5 } },
        { "joined through a third, kept apart",
            neutral + "Kurse in einer Schiene;" + lk + ";" + lk2 + "\nKurse in einer Schiene;" + lk2 + ";" + gk + "\nKurse nicht in einer Schiene;" + gk
                + ";" + lk + "\n",
            { 3, 4, 5 } },
        { "joined, one teacher", neutral + "Lehrkraft;" + lk + ";ABC\nKurse in einer Schiene;" + lk + ";" + lk2 + "\nLehrkraft;" + lk2 + ";ABC\n",
            { 3, 4, 5 } },
        { "joined, at most one a band", neutral + "Kurse in einer Schiene;" + lk + ";" + lk2 + "\nHöchstens je Schiene;" + lkSubject + ";1\n", { 3, 4 } },
        { "one teacher, more courses than bands", busyTeacher, { 3, 9 } },
        { "pupil kept out, then put in",
            neutral + "Schüler nicht in Kurs;" + pupil + ";" + lk + "\nSchüler in Kurs;" + pupil + ";" + lk + "\n", { 3, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = readYear(choices, courses, "Regel;A;B\n" + c.rules);
        ASSERT_FALSE(error.isEmpty());
        for (int line : c.lines)
            EXPECT_TRUE(error.contains(QStringLiteral("regeln.csv, Zeile %1:").arg(line))) << line << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("Zeile 2:"))) << error.toStdString();
    }
}

TEST(Kursplan, ABrokenFileIsRefusedAtItsLineAndAPlanCheckedLikeASearchedOne)
{
    const test::PlantedYear year = test::plantedYear(30, 6, 2, 3, 6, 15, 8);
    const Problem& p = year.problem;
    const QByteArray bytes = kursplanBytes(Kursplan { p, year.planted, {} });
    // The index counts from 0 and the lines in messages from 1, hence the + 1 in the expected
    // texts. The text ends with a line end, so the last entry is empty and join() restores the
    // file exactly.
    const QList<QByteArray> lines = bytes.split('\n');
    // Gives the index of the first line with this beginning. -1 means there is none and must not
    // be used as an index by the helpers below.
    const auto lineOf = [&](const QByteArray& start) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(start))
                return i;
        return -1;
    };
    // Works on a copy, so the cases do not affect one another.
    const auto replaced = [&](int index, const QByteArray& line) {
        QList<QByteArray> copy = lines;
        copy[index] = line;
        return copy.join('\n');
    };
    const auto inserted = [&](int index, const QByteArray& line) {
        QList<QByteArray> copy = lines;
        copy.insert(index, line);
        return copy.join('\n');
    };
    // The first pupil's first two courses: the second moved into the first one's band puts him in two
    // courses of one band.
    const int a = year.planted.courseOfChoice[0][0], b = year.planted.courseOfChoice[0][1];
    const int bandLine = lineOf("Schiene;" + p.courseName(b).toUtf8() + ";");
    // Written with the band of the other course, plus 1 because the file counts from 1.
    const QByteArray moved = "Schiene;" + p.courseName(b).toUtf8() + ";" + QByteArray::number(year.planted.bandOfCourse[std::size_t(a)] + 1);
    const int firstPupil = lineOf("Schüler;"), firstPlace = lineOf("Platz;");
    QList<QByteArray> fach = lines[2].split(';');
    // Field 3 is the number of courses, after the line type, subject and course type. The reader
    // has to refuse the number before it makes room for that many courses.
    fach[3] = "2000000000";
    const QByteArray huge = replaced(2, fach.join(';'));
    // Cuts everything from the first band line on and keeps the newline before it, so the number
    // has to be refused even when no plan follows.
    const QByteArray hugeWithoutPlan = huge.left(huge.indexOf("\nSchiene;") + 1);
    QByteArray windows = bytes;
    // Spoils the name of the second pupil wherever it occurs. His own line comes first, directly
    // below that of the first pupil, and is the one to be named.
    windows.replace("Schüler 002", "Sch\xFCler 002");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // Inserting at index 2 makes the second "Schienen" line number 3. The moved course is a valid
    // band line by itself; the conflict only shows once the pupil's places are known, so the
    // message names his "Platz" line and not the band line.
    const std::vector<Case> cases {
        { "bands beyond 64", replaced(1, "Schienen;100"), "Zeile 2: Die Zahl der Schienen ist keine Zahl von 1 bis 64" },
        { "bands twice", inserted(2, "Schienen;8"), "Zeile 3: Die Zahl der Schienen steht schon in Zeile 2" },
        { "two billion courses", huge, "Zeile 3: „Fach;FACH;KURSART;KURSE;" },
        { "two billion courses, no plan", hugeWithoutPlan, "Zeile 3: „Fach;FACH;KURSART;KURSE;" },
        { "a pupil in two courses of one band", replaced(bandLine, moved),
            QStringLiteral("Zeile %1: „Schüler 001“ sitzt in Schiene %2 in").arg(firstPlace + 1).arg(year.planted.bandOfCourse[std::size_t(a)] + 1) },
        { "a pupil line twice", inserted(firstPupil + 1, lines[firstPupil]), QStringLiteral("Zeile %1: „Schüler 001“ steht schon in Zeile %2").arg(firstPupil + 2).arg(firstPupil + 1) },
        { "a place line twice", inserted(firstPlace + 1, lines[firstPlace]), QStringLiteral("Zeile %1: Die Kurse von „Schüler 001“ stehen schon in Zeile %2").arg(firstPlace + 2).arg(firstPlace + 1) },
        { "a course's band twice", inserted(bandLine + 1, lines[bandLine]), QStringLiteral("Zeile %1: Der Kurs %2 steht schon in Zeile %3").arg(bandLine + 2).arg(p.courseName(b)).arg(bandLine + 1) },
        { "a place for no pupil", inserted(firstPlace, "Platz;Niemand"), QStringLiteral("Zeile %1: „Niemand“ steht in keiner Zeile „Schüler“").arg(firstPlace + 1) },
        { "one line not UTF-8", windows, QStringLiteral("Zeile %1: Die Zeile ist nicht in UTF-8").arg(firstPupil + 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kursplan opened;
        QString error;
        EXPECT_FALSE(readKursplan(c.bytes, "plan.txt", opened, error));
        // The message starts with the name handed to the reader, which need not be the name of a
        // real file.
        EXPECT_TRUE(error.startsWith(QStringLiteral("plan.txt, ")) && error.contains(c.message)) << error.toStdString();
        EXPECT_LT(error.size(), 400);
    }
    // Line ends of any kind read the same plan.
    for (const QByteArray& ends : { QByteArray("\r\n"), QByteArray("\r") }) {
        Kursplan opened;
        QString error;
        ASSERT_TRUE(readKursplan(QByteArray(bytes).replace("\n", ends), "plan.txt", opened, error)) << error.toStdString();
        EXPECT_EQ(opened.plan.courseOfChoice, year.planted.courseOfChoice);
    }
}

TEST(Planner, PlacingAndPolishingStopWhenAsked)
{
    // Stopped before it starts, the first placement leaves every choice out, yet is a whole plan.
    const test::PlantedYear year = test::plantedYear(150, 12, 3, 8, 22, 24, 7);
    detail::Compiled compiled;
    QString error;
    ASSERT_TRUE(detail::compile(year.problem, compiled, error));
    detail::StopSignal stop;
    // Raised before the engine does anything, so both the first placement and the polishing meet a
    // stop that is already set.
    stop.cancel = true;
    detail::Engine engine(year.problem, compiled, 1);
    // Has to come before startRandom(), or the placement would run without knowing of the stop.
    engine.stopOn(stop);
    engine.startRandom();
    engine.polishBest();
    const Plan plan = engine.bestPlan();
    // One entry for each pupil even though nobody was placed; code that walks the plan by pupil
    // relies on that.
    ASSERT_EQ(plan.courseOfChoice.size(), year.problem.pupils.size());
    // The options hold one entry per choice of the year, so equality means that not a single one
    // was placed.
    EXPECT_EQ(measure(CompiledProblem(year.problem), plan).unplaced, int(compiled.options.size()));
    // Clearing the flag has to reach the engine through the signal it was given, and the same
    // engine must be usable again after a stop.
    stop.cancel = false;
    // Starts from the bands of the stopped plan. With the stop gone, at least some pupils have to
    // find their places.
    engine.start(plan.bandOfCourse);
    EXPECT_LT(measure(CompiledProblem(year.problem), engine.bestPlan()).unplaced, int(compiled.options.size()));
}
