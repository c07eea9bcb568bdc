// The planning engine on its own: course size limits in the measure, the bounds and the search, the bound of
// parallel courses in one band, the per-criterion verdicts, and the exact assignment. The searches run a
// fixed number of steps from a seed, never against the clock; the size limits also through the command
// line, every written plan recomputed by the independent checker. The planner with one and two workers,
// run for a fixed number of rounds with a time limit that never comes.
#include "checker.h"
#include "planning/assignment.h"
#include "planning/kursplan.h"
#include "planning/planner.h"
#include "planning/search.h"
#include "drawn_years.h"
#include "real_years.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>
#include <thread>

using namespace fw;
using namespace fw::planning;

namespace {

// One offer "A" "GK" with `courses` courses and the given limits, chosen by `pupils` pupils.
Problem oneOffer(int pupils, int courses, int least, int most, int largest = 0)
{
    Problem problem;
    problem.bands = std::max(1, courses);
    problem.largestSize = largest;
    problem.offers.push_back({ "A", "GK", courses, least, most, {} });
    for (int p = 0; p < pupils; ++p)
        problem.pupils.push_back({ QStringLiteral("S%1").arg(p), { 0 } });
    return problem;
}

// A plan of oneOffer() with these course sizes (course k in band k).
Plan withSizes(const std::vector<int>& sizes)
{
    Plan plan;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        plan.bandOfCourse.push_back(int(k));
        for (int n = 0; n < sizes[k]; ++n)
            plan.courseOfChoice.push_back({ int(k) });
    }
    return plan;
}

// The engine's best plan after `steps` steps from `seed`, the way the planner runs it (start, steps,
// polishing), without a clock.
Plan searched(const Problem& problem, uint64_t seed, long long steps)
{
    detail::Compiled compiled;
    QString error;
    EXPECT_TRUE(detail::compile(problem, compiled, error)) << error.toStdString();
    detail::Engine engine(problem, compiled, seed);
    engine.startRandom();
    engine.run(steps);
    engine.polishBest();
    return engine.bestPlan();
}

} // namespace

TEST(SizeLimits, TheFiguresCountAndNameEachCourseBeyondItsLimits)
{
    struct Case {
        const char* name;
        int least, most, largest;
        std::vector<int> sizes;
        int excess;
        QStringList faults;
    };
    const Case cases[] = {
        { "within", 2, 4, 0, { 4, 3 }, 0, {} },
        { "over Höchstens", 0, 3, 0, { 5, 2 }, 2, { "A-GK1: 5 Schüler, höchstens 3" } },
        { "over and under", 2, 4, 0, { 6, 1 }, 3, { "A-GK1: 6 Schüler, höchstens 4", "A-GK2: 1 Schüler, mindestens 2" } },
        { "an empty course misses its Mindestens whole", 3, 0, 0, { 7, 0 }, 3, { "A-GK2: 0 Schüler, mindestens 3" } },
        { "the school's largest size where the offer has none", 0, 0, 4, { 6, 1 }, 2, { "A-GK1: 6 Schüler, höchstens 4" } },
        { "the offer's own Höchstens before the school's", 0, 6, 4, { 6, 1 }, 0, {} },
    };
    for (const Case& c : cases) {
        const int pupils = std::accumulate(c.sizes.begin(), c.sizes.end(), 0);
        const Problem problem = oneOffer(pupils, int(c.sizes.size()), c.least, c.most, c.largest);
        const Figures f = measure(CompiledProblem(problem), withSizes(c.sizes));
        EXPECT_EQ(f.sizeExcess, c.excess) << c.name;
        EXPECT_EQ(f.sizeFaults, c.faults) << c.name;
    }
    // A course beyond its limits weighs more than any choices left out, and less than a rule broken.
    Figures over, left;
    over.sizeExcess = 1;
    left.unplaced = 50;
    left.differences = { 30 };
    EXPECT_TRUE(better(left, over));
    Figures broken;
    broken.rulesBroken = 1;
    EXPECT_TRUE(better(over, broken));
}

TEST(SizeLimits, ALimitNoPlanCanMeetIsUnsolvableAtOnceWithItsReason)
{
    struct Case {
        const char* name;
        int pupils, courses, least, most, largest;
        bool unsolvable;
        int unplaced, sizeExcess;
        const char* reason;
    };
    const Case cases[] = {
        { "Höchstens just enough", 44, 2, 0, 22, 0, false, 0, 0, "" },
        { "more choices than the courses' Höchstens together", 50, 2, 0, 22, 0, true, 6, 0,
            "A (GK) hat 50 Wahlen, 2 Kurse mit je höchstens 22 Schülern fassen aber nur 44." },
        { "the school's largest size", 30, 1, 0, 0, 25, true, 5, 0, "A (GK) hat 30 Wahlen, ein Kurs mit höchstens 25 Schülern fasst aber nur 25." },
        { "Mindestens just reached", 16, 2, 8, 0, 0, false, 0, 0, "" },
        { "fewer choices than Mindestens times the courses", 12, 2, 8, 0, 0, true, 0, 4,
            "A (GK) hat 12 Wahlen, 2 Kurse mit je mindestens 8 Schülern brauchen aber 16." },
    };
    for (const Case& c : cases) {
        const Problem problem = oneOffer(c.pupils, c.courses, c.least, c.most, c.largest);
        ASSERT_EQ(validate(problem), QString()) << c.name;
        const Bounds b = computeBounds(CompiledProblem(problem));
        EXPECT_EQ(b.unsolvable, c.unsolvable) << c.name;
        EXPECT_EQ(b.unplaced, c.unplaced) << c.name;
        EXPECT_EQ(b.sizeExcess, c.sizeExcess) << c.name;
        EXPECT_EQ(b.unsolvableReason, QString::fromUtf8(c.reason)) << c.name;
    }
    // A Mindestens above the school's largest size cannot be met by any course: refused as the input's fault.
    EXPECT_TRUE(validate(oneOffer(20, 1, 30, 0, 25)).contains(QStringLiteral("größer als die größte Kursgröße 25")));
}

TEST(SizeLimits, TheSearchLeavesAChoiceOutRatherThanOverfillACourse)
{
    // A planted year whose courses may hold two pupils more than their planted size (rounded up): a plan
    // meets every limit. Then one offer's Höchstens too small for its choices: the plan leaves the surplus
    // out and fills that offer's courses to their Höchstens, never beyond.
    // The limits come back from the Kursplan file, which is what the window's search starts from.
    test::PlantedYear year = test::plantedYear(90, 11, 3, 6, 16, 22, 7);
    Problem& problem = year.problem;
    const std::vector<int> demand = problem.demand();
    for (std::size_t o = 0; o < problem.offers.size(); ++o)
        problem.offers[o].most = (demand[o] + problem.offers[o].courses - 1) / problem.offers[o].courses + 2;
    Kursplan saved { problem, {}, {} }, opened;
    QString error;
    ASSERT_TRUE(readKursplan(kursplanBytes(saved), QStringLiteral("kursplan.txt"), opened, error)) << error.toStdString();
    for (std::size_t o = 0; o < problem.offers.size(); ++o)
        ASSERT_EQ(opened.problem.offers[o].most, problem.offers[o].most);
    // The school's largest size comes back too, in the file's second form; the first form has no such line.
    EXPECT_TRUE(kursplanBytes(saved).startsWith("Kursplan;1\n"));
    Kursplan school = saved, schoolOpened;
    school.problem.largestSize = 40;
    const QByteArray schoolBytes = kursplanBytes(school);
    EXPECT_TRUE(schoolBytes.startsWith("Kursplan;2\n") && schoolBytes.contains("\nGrößte Kursgröße;40\n"));
    ASSERT_TRUE(readKursplan(schoolBytes, QStringLiteral("kursplan.txt"), schoolOpened, error)) << error.toStdString();
    EXPECT_EQ(schoolOpened.problem.largestSize, 40);
    QByteArray firstForm = schoolBytes;
    firstForm.replace("Kursplan;2", "Kursplan;1");
    EXPECT_FALSE(readKursplan(firstForm, QStringLiteral("kursplan.txt"), schoolOpened, error));

    for (uint64_t seed : { 1, 2 }) {
        const Plan plan = searched(opened.problem, seed, 20000);
        const Figures f = measure(CompiledProblem(opened.problem), plan);
        EXPECT_EQ(f.sizeExcess, 0) << seed;
        EXPECT_EQ(f.unplaced, 0) << seed;
        const std::vector<int> sizes = courseSizes(opened.problem, plan);
        for (int k = 0; k < opened.problem.courseCount(); ++k)
            EXPECT_LE(sizes[std::size_t(k)], opened.problem.mostOf(opened.problem.offerOfCourse(k))) << opened.problem.courseName(k).toStdString();
    }

    int tight = 0;
    while (problem.offers[std::size_t(tight)].courses < 2)
        ++tight;
    problem.offers[std::size_t(tight)].most -= 5;
    const int surplus = demand[std::size_t(tight)] - problem.offers[std::size_t(tight)].most * problem.offers[std::size_t(tight)].courses;
    const Bounds b = computeBounds(CompiledProblem(problem));
    ASSERT_TRUE(b.unsolvable);
    EXPECT_EQ(b.unplaced, surplus);
    const Plan plan = searched(problem, 3, 20000);
    const Figures f = measure(CompiledProblem(problem), plan);
    EXPECT_EQ(f.sizeExcess, 0);
    EXPECT_EQ(f.unplaced, surplus);
    const std::vector<int> sizes = courseSizes(problem, plan);
    for (int k = problem.firstCourse(tight); k < problem.firstCourse(tight) + problem.offers[std::size_t(tight)].courses; ++k)
        EXPECT_EQ(sizes[std::size_t(k)], problem.offers[std::size_t(tight)].most);
}

// Rooms of one seat: "y" can take A only in band 1, where "x" sits; x alone can move, to A's other course, and
// only a chain of moves (x over, y in) places every choice. The placement of a course moved by hand finds it.
TEST(SizeLimits, AChainOfMovesMakesRoomInAFullCourse)
{
    Problem problem;
    problem.bands = 2;
    problem.offers = { { "A", "GK", 2, 0, 1, {} }, { "C", "GK", 1, 0, 0, {} } };
    problem.pupils = { { "x", { 0 } }, { "y", { 0, 1 } } };
    const CompiledProblem model(problem);
    const Plan plan = placePupils(CompiledProblem(model), { 0, 1, 1 }); // A1 in band 1, A2 and C1 in band 2
    const Figures f = measure(CompiledProblem(model), plan);
    EXPECT_EQ(f.unplaced, 0);
    EXPECT_EQ(f.sizeExcess, 0);
    EXPECT_EQ(plan.courseOfChoice[0], std::vector<int> { 1 });
    EXPECT_EQ(plan.courseOfChoice[1], (std::vector<int> { 0, 2 }));
}

TEST(SizeLimits, KurseCsvAndTheSchoolsLargestSizeReachTheSearchAndTheCheckerAgrees)
{
    const test::PlantedYear year = test::plantedYear(120, 11, 3, 8, 20, 22, 5);
    const Problem& problem = year.problem;
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    std::vector<Rule> rules { { RuleKind::KursartInBands, "LK", "1-3", {} } };
    write("wahlen.csv", test::choicesCsv(problem));
    write("regeln.csv", test::rulesCsv(rules));
    std::vector<QStringList> choices = test::readCsv(test::choicesCsv(problem)), ruleRows = test::readCsv(test::rulesCsv(rules));
    choices.erase(choices.begin());
    ruleRows.erase(ruleRows.begin());
    // Every offer's planted size, rounded up, as its Höchstens; the last offer with one course too few: its
    // surplus must be left out, not overfill.
    const std::vector<int> demand = problem.demand();
    QString courses = QStringLiteral("Fach;Kursart;Kurse;Mindestens;Höchstens\n");
    QMap<QString, std::pair<int, int>> limits;
    int tight = -1, surplus = 0;
    for (std::size_t o = 0; o < problem.offers.size(); ++o) {
        const Offer& offer = problem.offers[o];
        int most = (demand[o] + offer.courses - 1) / offer.courses;
        if (offer.courses >= 2 && tight < 0) {
            tight = int(o);
            most -= 2;
            surplus = demand[o] - most * offer.courses;
        }
        courses += QStringLiteral("%1;%2;%3;;%4\n").arg(offer.subject, offer.kursart).arg(offer.courses).arg(most);
        limits[offer.subject + QLatin1Char(';') + offer.kursart] = { 0, most };
    }
    write("kurse.csv", courses.toUtf8());
    const auto run = [&](const QStringList& extra) {
        QProcess process;
        process.start(QStringLiteral(FW_EVALUATION_PROGRAM),
            QStringList { "--wahlen", dir.filePath("wahlen.csv"), "--blockung", "--schienen", "11", "--regeln", dir.filePath("regeln.csv"),
                "--sekunden", "6", "--csv", dir.filePath("aus") }
                + extra);
        process.waitForFinished(120000);
        return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()));
    };

    const auto [code, out] = run({ "--kurse", dir.filePath("kurse.csv") });
    const test::CheckedPlan checked = test::checkPlan(dir.filePath("aus"), choices, ruleRows);
    EXPECT_TRUE(checked.faults.isEmpty()) << checked.faults.join('\n').toStdString();
    const test::CheckedSizes sizes = test::checkSizes(dir.filePath("aus"), limits);
    EXPECT_EQ(sizes.largestOver, 0) << sizes.faults.join('\n').toStdString();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Ergebnis: unlösbar – %1 (%2) hat").arg(problem.offers[std::size_t(tight)].subject, problem.offers[std::size_t(tight)].kursart)))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Schüler außerhalb der Kursgrößen: %1 ").arg(sizes.excess))) << out.toStdString();
    EXPECT_GE(checked.unplaced, surplus);
    // The figures' file says the same as the checker: the pupils outside the limits and each course.
    // Read and closed at once: on Windows a file held open cannot be replaced by the next run's export.
    const QString figureText = QString::fromUtf8(test::fileBytes(dir.filePath("aus/kennzahlen.csv")));
    ASSERT_FALSE(figureText.isEmpty());
    EXPECT_TRUE(figureText.contains(QStringLiteral("Schüler außerhalb der Kursgrößen;%1\r\n").arg(sizes.excess)))
        << figureText.toStdString();
    for (const QString& fault : sizes.faults)
        EXPECT_TRUE(figureText.contains(fault)) << fault.toStdString();

    // The school's largest size for every course (no course file: the proposal takes it too): a plan
    // the figures call fine has no course above it, and the checker finds none.
    const auto [code2, out2] = run({ "--hoechstens", "24" });
    const test::CheckedSizes school = test::checkSizes(dir.filePath("aus"), {}, 24);
    EXPECT_TRUE(out2.contains(QStringLiteral("Schüler außerhalb der Kursgrößen: %1 ").arg(school.excess))) << out2.toStdString();
    for (const QString& fault : school.faults)
        EXPECT_TRUE(out2.contains(fault)) << fault.toStdString();
    if (!school.faults.isEmpty()) {
        EXPECT_EQ(code2, 1) << "a course beyond its size is no success";
    }
}

TEST(Bounds, ParallelCoursesShareABandWhereTheirPupilsHaveTooFewBands)
{
    // Four bands, advanced courses in band 1 only; everyone takes the one advanced course and one of the
    // four basic courses of G. Any plan may spread G over four bands, but one that places every choice has
    // G in bands 2-4 only: one pair is forced, and a plan with one pair is optimal in it.
    Problem problem;
    problem.bands = 4;
    problem.offers = { { "L", "LK", 1, 0, 0, {} }, { "G", "GK", 4, 0, 0, {} } };
    for (int p = 0; p < 40; ++p)
        problem.pupils.push_back({ QStringLiteral("S%1").arg(p), { 0, 1 } });
    problem.rules = { { RuleKind::KursartInBands, "LK", "1-1", {} } };
    Bounds b = computeBounds(CompiledProblem(problem));
    EXPECT_EQ(b.sameBandPlain, 0);
    EXPECT_EQ(b.sameBand, 1);
    const Plan plan = placePupils(CompiledProblem(problem), { 0, 1, 1, 2, 3 });
    const Figures f = measure(CompiledProblem(problem), plan);
    ASSERT_EQ(f.unplaced, 0);
    EXPECT_TRUE(meetsBounds(f, b));
    const std::vector<CriterionVerdict> verdicts = criterionVerdicts(f, b);
    ASSERT_EQ(verdicts.size(), 5u);
    for (const CriterionVerdict& v : verdicts)
        EXPECT_EQ(criterionVerdictText(v), QStringLiteral("optimal")) << v.name.toStdString();

    // A course fixed to band 2 for a second advanced subject that half the pupils take: they can use only
    // bands 3 and 4 for G, the others 2 to 4; still three bands in all.
    problem.offers.push_back({ "M", "GK", 1, 0, 0, {} });
    for (int p = 0; p < 20; ++p)
        problem.pupils[std::size_t(p)].choices.push_back(2);
    problem.rules.push_back({ RuleKind::CourseInBand, "M-GK1", "2", {} });
    EXPECT_EQ(computeBounds(CompiledProblem(problem)).sameBand, 1);
    // With 35 of them taking M, band 2 is open to 5 pupils of G, too few for one of its even courses of 10:
    // G has two bands in effect, two pairs.
    for (int p = 20; p < 35; ++p)
        problem.pupils[std::size_t(p)].choices.push_back(2);
    EXPECT_EQ(computeBounds(CompiledProblem(problem)).sameBand, 2);
    // With G's pupils all taking M, G has two bands: two of its four courses share each.
    for (auto& pupil : problem.pupils)
        if (pupil.choices.size() == 2)
            pupil.choices.push_back(2);
    EXPECT_EQ(computeBounds(CompiledProblem(problem)).sameBand, 2);

    // A plan off its bounds: each criterion says where it stands.
    Figures open = f;
    open.differences = { 2 };
    open.sameBand = 3;
    b = computeBounds(CompiledProblem(problem));
    const std::vector<CriterionVerdict> rows = criterionVerdicts(open, b);
    EXPECT_EQ(criterionVerdictText(rows[3]), QStringLiteral("offen (Schranke 0)"));
    EXPECT_EQ(criterionVerdictText(rows[4]), QStringLiteral("offen (Schranke 0)")) << "the plain bound before the others are met";
    b.unsolvable = true;
    b.unplaced = 3;
    EXPECT_EQ(criterionVerdictText(criterionVerdicts(open, b)[2]), QStringLiteral("unlösbar"));
}

TEST(Engine, TheExactAssignmentMatchesBruteForce)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + int(rng() % 5), m = n + int(rng() % 3);
        std::vector<long long> cost(static_cast<std::size_t>(n * m));
        for (long long& c : cost)
            c = rng() % 4 == 0 ? (1LL << 50) : (long long)(rng() % 1000);
        std::vector<int> columns(static_cast<std::size_t>(m));
        std::iota(columns.begin(), columns.end(), 0);
        long long best = -1;
        do {
            long long total = 0;
            for (int i = 0; i < n; ++i)
                total += cost[std::size_t(i * m + columns[std::size_t(i)])];
            if (best < 0 || total < best)
                best = total;
        } while (std::next_permutation(columns.begin(), columns.end()));
        const std::vector<int> got = detail::minimumCostAssignment(cost, n, m);
        long long total = 0;
        std::vector<char> taken(std::size_t(m), 0);
        for (int i = 0; i < n; ++i) {
            ASSERT_GE(got[std::size_t(i)], 0);
            ASSERT_FALSE(taken[std::size_t(got[std::size_t(i)])]) << "a column taken twice";
            taken[std::size_t(got[std::size_t(i)])] = 1;
            total += cost[std::size_t(i * m + got[std::size_t(i)])];
        }
        EXPECT_EQ(total, best) << "n " << n << " m " << m;
    }
}

// Kuhn's matching against every way of giving rows distinct columns, on tables wider than a school has bands
// (no cap on a row's columns), and with masks as the bounds use it.
TEST(Engine, TheMatchingIsMaximumAgainstBruteForce)
{
    std::mt19937 rng(5);
    detail::Matching matching;
    for (int round = 0; round < 400; ++round) {
        const int rows = 1 + int(rng() % 6), columns = 1 + int(rng() % (round < 300 ? 7 : 70));
        std::vector<int> start { 0 }, column;
        std::vector<uint64_t> masks(std::size_t(rows), 0);
        for (int i = 0; i < rows; ++i) {
            for (int b = 0; b < columns; ++b)
                if (rng() % 3 == 0) {
                    column.push_back(b);
                    if (b < 64)
                        masks[std::size_t(i)] |= uint64_t(1) << b;
                }
            std::shuffle(column.begin() + start.back(), column.end(), rng); // any order of preference
            start.push_back(int(column.size()));
        }
        // The most rows that get distinct columns, by trying every choice per row (or none).
        int best = 0;
        std::vector<int> pick(std::size_t(rows), 0);
        const auto tryAll = [&](auto&& self, int i, std::vector<char>& used, int matched) -> void {
            if (i == rows) {
                best = std::max(best, matched);
                return;
            }
            self(self, i + 1, used, matched);
            for (int t = start[std::size_t(i)]; t < start[std::size_t(i) + 1]; ++t)
                if (!used[std::size_t(column[std::size_t(t)])]) {
                    used[std::size_t(column[std::size_t(t)])] = 1;
                    self(self, i + 1, used, matched + 1);
                    used[std::size_t(column[std::size_t(t)])] = 0;
                }
        };
        std::vector<char> used(std::size_t(columns), 0);
        tryAll(tryAll, 0, used, 0);

        std::vector<int> taken(static_cast<std::size_t>(rows));
        const int matched = matching.match(rows, start.data(), column.data(), columns, taken.data());
        EXPECT_EQ(matched, best) << "rows " << rows << " columns " << columns;
        std::vector<char> held(std::size_t(columns), 0);
        int counted = 0;
        for (int i = 0; i < rows; ++i) {
            const int t = taken[std::size_t(i)];
            if (t < 0)
                continue;
            ASSERT_TRUE(t >= start[std::size_t(i)] && t < start[std::size_t(i) + 1]) << "an edge of another row";
            ASSERT_FALSE(held[std::size_t(column[std::size_t(t)])]) << "a column taken twice";
            held[std::size_t(column[std::size_t(t)])] = 1;
            ++counted;
        }
        EXPECT_EQ(counted, matched);
        if (columns <= 64) {
            EXPECT_EQ(matching.matchMasks(masks, columns), best);
        }
    }
}

TEST(Engine, ASeedAndAStepBudgetGiveOnePlanWhoseCostAgreesWithItsFigures)
{
    test::PlantedYear year = test::plantedYear(70, 11, 3, 6, 16, 22, 3);
    const Plan a = searched(year.problem, 9, 6000), b = searched(year.problem, 9, 6000);
    EXPECT_EQ(a.bandOfCourse, b.bandOfCourse);
    EXPECT_EQ(a.courseOfChoice, b.courseOfChoice);

    // The planted year, and a year drawn as pupils choose: free bands, courses taught together, fixed courses.
    test::DrawnYear drawn = test::drawnYear(80, 2);
    drawn.problem.rules = drawn.rules;
    for (const Problem& problem : { year.problem, drawn.problem }) {
        detail::Compiled compiled;
        QString error;
        ASSERT_TRUE(detail::compile(problem, compiled, error)) << qPrintable(error);
        detail::Engine engine(problem, compiled, 4);
        engine.startRandom();
        for (int i = 0; i < 5; ++i) {
            engine.run(500);
            const detail::Cost cost = engine.cost();
            const Figures f = measure(CompiledProblem(problem), engine.currentPlan());
            EXPECT_EQ(cost.rules, f.rulesBroken);
            EXPECT_EQ(cost.sizes, f.sizeExcess);
            EXPECT_EQ(cost.unplaced, f.unplaced);
            EXPECT_EQ(cost.sameBand, f.sameBand);
            long long squares = 0;
            for (int s : courseSizes(problem, engine.currentPlan()))
                squares += (long long)s * s;
            EXPECT_EQ(cost.squares, squares);
        }
    }

    // Twenty parallel courses in twenty bands: every one of them is used, the sizes even.
    Problem wide = oneOffer(60, 20, 0, 0);
    wide.pupils.pop_back();
    std::vector<int> bands(20);
    std::iota(bands.begin(), bands.end(), 0);
    const Plan placed = placePupils(CompiledProblem(wide), bands);
    const std::vector<int> sizes = courseSizes(wide, placed);
    EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()) - *std::min_element(sizes.begin(), sizes.end()), 1);
}

namespace {

// A real-shaped year with its rules in the problem, as the command line reads it.
Problem realYear(int pupils, unsigned seed)
{
    test::RealYear real = test::realShapedYear(pupils, seed);
    real.year.problem.rules = real.rules;
    return real.year.problem;
}

} // namespace

TEST(Planner, OneAndTwoWorkersGiveTheSamePlanForTheSameSeed)
{
    // After a fixed number of rounds (past the exchange of plans between the searches at round 20), and
    // with the solver taking the second search's place until it answers; the time never ends these runs.
    struct Case {
        const char* name;
        Problem problem;
        long long rounds;
        bool prove;
        quint64 seed;
    };
    // Years and seeds whose runs do not meet their bounds within these rounds.
    const Problem small = test::plantedYear(70, 11, 3, 6, 16, 22, 4).problem;
    const Problem middle = realYear(200, 2);
    ASSERT_EQ(validate(middle), QString());
    const Case cases[] = {
        { "small", small, 22, false, 1 },
        { "small, prover", small, 22, true, 2 },
        { "middle", middle, 21, false, 2 },
        { "middle, prover", middle, 3, true, 3 },
    };
    for (const Case& c : cases) {
        Snapshot result[2];
        for (int threads : { 1, 2 }) {
            Planner planner(CompiledProblem(c.problem), Settings { 1e9, c.seed, threads, c.prove, c.rounds });
            result[threads - 1] = planner.run();
        }
        const Snapshot &one = result[0], &two = result[1];
        EXPECT_TRUE(one.finished && two.finished) << c.name;
        EXPECT_EQ(one.rounds, c.rounds) << c.name << ": ended by its rounds, not by its bounds";
        EXPECT_EQ(two.rounds, one.rounds) << c.name;
        EXPECT_EQ(two.plan.bandOfCourse, one.plan.bandOfCourse) << c.name;
        EXPECT_EQ(two.plan.courseOfChoice, one.plan.courseOfChoice) << c.name;
        EXPECT_EQ(two.figures, one.figures) << c.name;
        EXPECT_EQ(two.verdict, one.verdict) << c.name;
    }

    // A run that ends because its plan meets the bounds: the same plan, at the same round, either way.
    const Problem planted = [] {
        Problem p = test::plantedYear(30, 6, 2, 3, 6, 15, 8).problem;
        p.bands = 7;
        return p;
    }();
    for (bool prove : { false, true }) {
        Snapshot result[2];
        for (int threads : { 1, 2 })
            result[threads - 1] = Planner(CompiledProblem(planted), Settings { 1e9, 4711, threads, prove, 0 }).run();
        ASSERT_EQ(result[0].verdict, Verdict::Optimal) << prove;
        EXPECT_EQ(result[1].verdict, Verdict::Optimal) << prove;
        EXPECT_EQ(result[1].rounds, result[0].rounds) << prove;
        EXPECT_EQ(result[1].plan.bandOfCourse, result[0].plan.bandOfCourse) << prove;
        EXPECT_EQ(result[1].plan.courseOfChoice, result[0].plan.courseOfChoice) << prove;
    }
}

TEST(Planner, TwoWorkersStopWhenCancelledMidRoundOrWhenTheCallerThrows)
{
    // Cancelled from another thread while both searches are in a round: run() returns with its plan.
    const Problem middle = realYear(150, 3);
    for (bool prove : { false, true }) {
        Planner planner(CompiledProblem(middle), Settings { 1e9, 1, 2, prove, 0 });
        std::atomic<bool> returned { false };
        std::thread canceller([&] {
            while (!returned && planner.snapshot().rounds < 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            planner.cancel();
        });
        const Snapshot result = planner.run();
        returned = true;
        canceller.join();
        EXPECT_TRUE(result.finished) << prove;
        EXPECT_FALSE(result.plan.empty()) << prove;
        EXPECT_TRUE(planner.snapshot().finished) << prove;
    }

    // The caller's function throws during a round while the worker runs the other part: the exception
    // comes out of run() once the worker has ended, and the program goes on.
    Planner planner(CompiledProblem(middle), Settings { 1e9, 2, 2, false, 0 });
    EXPECT_THROW(planner.run([](const Snapshot& s) {
        if (s.rounds >= 2)
            throw std::runtime_error("abgebrochen");
    }),
        std::runtime_error);
}
