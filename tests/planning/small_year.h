#pragma once
// A small year whose every number of its plan is counted by hand, for the plan's report and its PDF.
#include "planning/model.h"

namespace fw::test {

using planning::Plan;
using planning::Problem;
using planning::RuleKind;

// Five offers over three bands, band 3 left empty:
//   0 Mathematik GK, 2 courses, both in band 1: sizes 3 and 1 (difference 2)
//   1 Biologie GK, 2 courses, both in band 2: sizes 2 and 0 (difference 2, a tie with Mathematik)
//   2 Physik LK, 1 course in band 2 (no difference; a rule wants it in band 3)
//   3 Astronomie Projekt, 2 courses in band 2: sizes 1 and 1 (an other Kursart, difference 0)
//   4 Chemie GK, 1 course in band 1
// Pupil E has two Nichtwahlen: Physik (its band taken by Astronomie) and Mathematik (taken by Chemie).
struct SmallYear {
    Problem problem;
    Plan plan;
    SmallYear()
    {
        problem.offers = { { QStringLiteral("Mathematik"), QStringLiteral("GK"), 2, 0, 0, {} },
            { QStringLiteral("Biologie"), QStringLiteral("GK"), 2, 0, 0, {} }, { QStringLiteral("Physik"), QStringLiteral("LK"), 1, 0, 0, {} },
            { QStringLiteral("Astronomie"), QStringLiteral("Projekt"), 2, 0, 0, {} }, { QStringLiteral("Chemie"), QStringLiteral("GK"), 1, 0, 0, {} } };
        problem.bands = 3;
        problem.pupils = { { QStringLiteral("A"), { 0, 2 } }, { QStringLiteral("B"), { 0, 1 } }, { QStringLiteral("C"), { 0, 1 } },
            { QStringLiteral("D"), { 0, 3 } }, { QStringLiteral("E"), { 3, 2, 0, 4 } } };
        problem.rules = { { RuleKind::CourseInBand, QStringLiteral("Physik-LK1"), QStringLiteral("3"), {} } };
        // Courses: 0 MA1, 1 MA2, 2 BI1, 3 BI2, 4 PH1, 5 AS1, 6 AS2, 7 CH1.
        plan.bandOfCourse = { 0, 0, 1, 1, 1, 1, 1, 0 };
        plan.courseOfChoice = { { 0, 4 }, { 0, 2 }, { 0, 2 }, { 1, 5 }, { 6, -1, -1, 7 } };
    }
};

} // namespace fw::test
