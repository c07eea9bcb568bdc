// The plan explained: differences named by offer, their histogram, collisions with their pupils, broken
// rules and the bands, on a small year whose every number is counted by hand, and on random plans of a
// larger year against the figures the planner measures.
#include "planning/report.h"
#include "small_year.h"
#include "years.h"

#include <gtest/gtest.h>
#include <random>

using namespace fw::planning;


TEST(PlanReport, SmallYearCountedByHand)
{
    const fw::test::SmallYear y;
    const PlanReport r = planReport(CompiledProblem(y.problem), y.plan);

    // A tie of differences keeps the offers' order; an offer with one course has no difference.
    ASSERT_EQ(r.sizes.size(), 3u);
    EXPECT_EQ(offerSizesText(y.problem, r.sizes[0]), QStringLiteral("Mathematik GK: 3, 1"));
    EXPECT_EQ(offerSizesText(y.problem, r.sizes[1]), QStringLiteral("Biologie GK: 2, 0"));
    EXPECT_EQ(offerSizesText(y.problem, r.sizes[2]), QStringLiteral("Astronomie Projekt: 1, 1"));

    // No group for the advanced courses: their only offer has a single course.
    ASSERT_EQ(r.histogram.size(), 2u);
    EXPECT_EQ(r.histogram[0].group, KursartGroup::Basic);
    ASSERT_EQ(r.histogram[0].counts.size(), 1u);
    EXPECT_EQ(differenceText(y.problem, r.histogram[0].counts[0]), QStringLiteral("Differenz 2: 2x (MA-GK, BI-GK)"));
    EXPECT_EQ(differenceText(y.problem, r.histogram[0].counts[0], 1), QStringLiteral("Differenz 2: 2x (MA-GK, …)"));
    EXPECT_EQ(r.histogram[1].group, KursartGroup::Other);
    EXPECT_EQ(differenceText(y.problem, r.histogram[1].counts[0]), QStringLiteral("Differenz 0: 1x (Astronomie-Projekt)"));

    // Each Nichtwahl under its offer, with what took its band; a tie of counts in offer order.
    EXPECT_EQ(r.nichtwahlen, 2);
    ASSERT_EQ(r.collisions.size(), 2u);
    EXPECT_EQ(collisionText(y.problem, r.collisions[0]), QStringLiteral("Mathematik GK: 1 Nichtwahl, kollidiert mit Chemie GK (1x)"));
    EXPECT_EQ(collisionText(y.problem, r.collisions[1]), QStringLiteral("Physik LK: 1 Nichtwahl, kollidiert mit Astronomie Projekt (1x)"));
    const Nichtwahl& physics = r.collisions[1].nichtwahlen.at(0);
    EXPECT_EQ(physics.pupil, 4);
    EXPECT_EQ(physics.choice, 1);
    EXPECT_EQ(nichtwahlText(y.problem, physics), QStringLiteral("E: Physik LK – ") + unplacedReason(CompiledProblem(y.problem), y.plan, 4, 1));

    EXPECT_EQ(r.brokenRules, brokenRules(CompiledProblem(y.problem), y.plan));
    EXPECT_EQ(r.brokenRules.size(), 1);

    ASSERT_EQ(r.bands.size(), 3u);
    const std::vector<int> size = courseSizes(y.problem, y.plan);
    EXPECT_EQ(bandText(y.problem, r.bands[0], size),
        QStringLiteral("Schiene 1: 5 Schüler; Mathematik-GK1 (3), Mathematik-GK2 (1), Chemie-GK1 (1); "
                       "mehrere Kurse eines Fachs: Mathematik GK (2 Kurse)"));
    EXPECT_EQ(r.bands[1].pupils, 5);
    EXPECT_EQ(r.bands[1].repeated, (std::vector<std::pair<int, int>> { { 1, 2 }, { 3, 2 } }));
    EXPECT_EQ(bandText(y.problem, r.bands[2], size), QStringLiteral("Schiene 3: kein Kurs"));
    EXPECT_EQ(r.bands[2].pupils, 0);

    // The pupil with two Nichtwahlen: a course in bands 1 and 2, none in 3.
    const PupilPlan e = pupilPlan(CompiledProblem(y.problem), y.plan, 4);
    EXPECT_EQ(e.courseInBand, (std::vector<int> { 7, 6, -1 }));
    ASSERT_EQ(e.nichtwahlen.size(), 2u);
    EXPECT_EQ(e.nichtwahlen[0].offer, 2);
    EXPECT_EQ(e.nichtwahlen[0].blockedBy, std::vector<int> { 3 });
    EXPECT_EQ(e.nichtwahlen[1].offer, 0);
    EXPECT_EQ(e.nichtwahlen[1].blockedBy, std::vector<int> { 4 });
    EXPECT_TRUE(pupilPlan(CompiledProblem(y.problem), y.plan, 0).nichtwahlen.empty());
}

TEST(PlanReport, TextHasEverySectionAndCanLeaveOutPupils)
{
    const fw::test::SmallYear y;
    const PlanReport r = planReport(CompiledProblem(y.problem), y.plan);
    const QStringList full = reportText(y.problem, y.plan, r);
    const QStringList brief = reportText(y.problem, y.plan, r, false);
    const QString reason = unplacedReason(CompiledProblem(y.problem), y.plan, 4, 2);
    const QStringList expected {
        QStringLiteral("Kursgrößen der Fächer mit parallelen Kursen (größte Differenz zuerst):"),
        QStringLiteral("  Mathematik GK: 3, 1"),
        QStringLiteral("  Biologie GK: 2, 0"),
        QStringLiteral("  Astronomie Projekt: 1, 1"),
        QStringLiteral("Verteilung der Kursdifferenzen:"),
        QStringLiteral("  Grundkurse:"),
        QStringLiteral("    Differenz 2: 2x (MA-GK, BI-GK)"),
        QStringLiteral("  Andere Kursarten:"),
        QStringLiteral("    Differenz 0: 1x (Astronomie-Projekt)"),
        QStringLiteral("Kollisionen: 2 Nichtwahlen"),
        QStringLiteral("  Mathematik GK: 1 Nichtwahl, kollidiert mit Chemie GK (1x)"),
        QStringLiteral("    E: Mathematik GK – ") + reason,
        QStringLiteral("  Physik LK: 1 Nichtwahl, kollidiert mit Astronomie Projekt (1x)"),
        QStringLiteral("    E: Physik LK – ") + unplacedReason(CompiledProblem(y.problem), y.plan, 4, 1),
        QStringLiteral("Regelverstöße: 1"),
        QStringLiteral("  ") + brokenRules(CompiledProblem(y.problem), y.plan).front(),
        QStringLiteral("Schienen:"),
        QStringLiteral("  Schiene 1: 5 Schüler; Mathematik-GK1 (3), Mathematik-GK2 (1), Chemie-GK1 (1); "
                       "mehrere Kurse eines Fachs: Mathematik GK (2 Kurse)"),
        QStringLiteral("  Schiene 2: 5 Schüler; Biologie-GK1 (2), Biologie-GK2 (0), Physik-LK1 (1), Astronomie-Projekt1 (1), "
                       "Astronomie-Projekt2 (1); mehrere Kurse eines Fachs: Biologie GK (2 Kurse), Astronomie Projekt (2 Kurse)"),
        QStringLiteral("  Schiene 3: kein Kurs"),
    };
    EXPECT_EQ(full, expected);
    QStringList withoutPupils = expected;
    withoutPupils.removeAt(13);
    withoutPupils.removeAt(11);
    EXPECT_EQ(brief, withoutPupils);

    // A plan that places everything and has no parallel courses still names each section.
    Problem one;
    one.offers = { { QStringLiteral("Musik"), QStringLiteral("GK"), 1, 0, 0, {} } };
    one.bands = 1;
    one.pupils = { { QStringLiteral("A"), { 0 } } };
    Plan plan { { 0 }, { { 0 } } };
    EXPECT_EQ(reportText(one, plan, planReport(CompiledProblem(one), plan)),
        (QStringList { QStringLiteral("Kursgrößen der Fächer mit parallelen Kursen (größte Differenz zuerst):"), QStringLiteral("  keine"),
            QStringLiteral("Verteilung der Kursdifferenzen:"), QStringLiteral("  keine"), QStringLiteral("Kollisionen: 0 Nichtwahlen"),
            QStringLiteral("Regelverstöße: 0"), QStringLiteral("Schienen:"), QStringLiteral("  Schiene 1: 1 Schüler; Musik-GK1 (1)") }));
    EXPECT_TRUE(reportText(one, Plan {}, planReport(CompiledProblem(one), Plan {})).isEmpty());
}

TEST(PlanReport, ShortNamesOnlyWhereTheCollectionFileHasACode)
{
    struct Case {
        const char* name;
        QStringList subjects;
        QString kursart;
        QStringList expected; // per offer
    };
    const Case cases[] = {
        { "a basic subject's code", { QStringLiteral("Biologie") }, QStringLiteral("GK"), { QStringLiteral("BI-GK") } },
        { "an advanced subject's code", { QStringLiteral("Deutsch") }, QStringLiteral("LK"), { QStringLiteral("DE-LK") } },
        { "a code with a digit", { QStringLiteral("Französisch") }, QStringLiteral("GK"), { QStringLiteral("FR-GK") } },
        { "no code: the full name", { QStringLiteral("Astronomie") }, QStringLiteral("GK"), { QStringLiteral("Astronomie-GK") } },
        { "a placeholder code is none", { QStringLiteral("Gemeinschaftskunde") }, QStringLiteral("GK"), { QStringLiteral("Gemeinschaftskunde-GK") } },
        { "a subject named as another's code: both in full", { QStringLiteral("Biologie"), QStringLiteral("bi") }, QStringLiteral("GK"),
            { QStringLiteral("Biologie-GK"), QStringLiteral("bi-GK") } },
        { "neighbouring subjects keep codes of their own", { QStringLiteral("Latein"), QStringLiteral("Latein (5-stündig)"), QStringLiteral("Chemie") },
            QStringLiteral("GK"), { QStringLiteral("LA-GK"), QStringLiteral("LR-GK"), QStringLiteral("CH-GK") } },
    };
    for (const Case& c : cases) {
        Problem p;
        for (const QString& s : c.subjects)
            p.offers.push_back({ s, c.kursart, 1, 0, 0, {} });
        QStringList names;
        for (int o = 0; o < int(p.offers.size()); ++o)
            names.append(offerShortName(p, o));
        EXPECT_EQ(names, c.expected) << c.name;
    }
    EXPECT_EQ(kursartGroup(QStringLiteral(" lk ")), KursartGroup::Advanced);
    EXPECT_EQ(kursartGroup(QStringLiteral("gk")), KursartGroup::Basic);
    EXPECT_EQ(kursartGroup(QStringLiteral("GK1")), KursartGroup::Other);
}

// On random plans of a larger year the report adds up to the measured figures: its differences are the
// figures' in their order, its Nichtwahlen the unplaced choices, its repeated courses the pairs in one band.
TEST(PlanReport, AddsUpToTheFiguresOnRandomPlans)
{
    Problem problem = fw::test::plantedYear(120, 8, 3, 6, 10, 20, 7).problem;
    std::mt19937 random(11);
    int withUnplaced = 0, withSameBand = 0;
    for (int round = 0; round < 20; ++round) {
        std::vector<int> band(std::size_t(problem.courseCount()));
        for (int& b : band)
            b = int(random() % unsigned(problem.bands));
        const Plan plan = placePupils(CompiledProblem(problem), band);
        const Figures f = measure(CompiledProblem(problem), plan);
        const PlanReport r = planReport(CompiledProblem(problem), plan);
        std::vector<int> differences;
        for (const OfferSizes& s : r.sizes)
            differences.push_back(s.difference);
        EXPECT_EQ(differences, f.differences);
        int histogram = 0;
        for (const DifferenceGroup& g : r.histogram)
            for (const DifferenceCount& c : g.counts)
                histogram += int(c.offers.size());
        EXPECT_EQ(histogram, int(r.sizes.size()));
        EXPECT_EQ(r.nichtwahlen, f.unplaced);
        int listed = 0, pairs = 0, seats = 0;
        for (const Collision& c : r.collisions)
            listed += int(c.nichtwahlen.size());
        EXPECT_EQ(listed, f.unplaced);
        for (const BandSummary& b : r.bands) {
            for (const auto& [offer, n] : b.repeated)
                pairs += n * (n - 1) / 2;
            seats += b.pupils;
        }
        EXPECT_EQ(pairs, f.sameBand);
        int placed = 0;
        for (const auto& courses : plan.courseOfChoice)
            placed += int(courses.size() - std::count(courses.begin(), courses.end(), -1));
        EXPECT_EQ(seats, placed); // a pupil sits in at most one course per band
        withUnplaced += f.unplaced > 0;
        withSameBand += f.sameBand > 0;
    }
    // The random plans are bad enough to show both.
    EXPECT_GT(withUnplaced, 0);
    EXPECT_GT(withSameBand, 0);
}
