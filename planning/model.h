#pragma once
// Course planning ("Kursplanung"): the model the planner works on, and what every plan is measured by.
//
// How the pieces fit. A Problem holds the pupils' choices (each a subject with its Kursart, "Mathematik"
// "LK"), the course plan (how many parallel courses each subject and Kursart opens, optionally a least and a
// largest size), the number of bands ("Schienen") and the rules. It does not know where the choices came
// from: the collection file (planning/collection.h) and a CSV of choices (planning/input.h) feed the same
// model. A CompiledProblem is a Problem with its rules resolved once; what measures, bounds or searches takes
// it. A Plan puts every course in one band and each pupil's choices in courses; Figures measure a plan in
// the order plans are compared; Bounds are what no plan can beat. The Planner (planning/planner.h) searches
// for the best plan; placePupils() turns a band for each course into a whole plan, for a course the
// coordinator moves by hand.
#include "planning/rulekinds.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace fw::planning {

// What the planning is made for: one school year of a school, a few hundred pupils with up to a dozen or
// so choices each. Inputs beyond these sizes are refused when they are read (naming the line), so that
// the model, the first plan and the search stay within the time the coordinator gives them (the time
// beyond it grows with the choices: under a second at 30 000, bench/planning_limit.sh).
constexpr int MostBands = 64; // a pupil's used bands are one 64-bit mask
constexpr int MostPupils = 2000;
constexpr int MostChoices = 30000; // all pupils' choices together
constexpr int MostCourses = 2000; // all courses of all offers
constexpr int MostRules = 5000;

// One subject and Kursart: the unit courses are opened for.
struct Offer {
    QString subject; // "Mathematik"
    QString kursart; // "LK", "GK", or whatever a school's CSV names
    int courses = 1; // parallel courses, 1 or more
    int least = 0; // least size of a course; 0: none
    int most = 0; // largest size of a course; 0: none
    QString origin; // where the course count was read ("kurse.csv, Zeile 4"), for messages; may be empty
};

struct Pupil {
    QString name; // as the input names the pupil; for a collection file "Name, Vorname (Geburtsdatum)"
    std::vector<int> choices; // indices into Problem::offers, each at most once, in the input's order
};


// A rule as the coordinator writes it: the kind and its two texts, resolved against the problem when the
// planner starts (validate()).
struct Rule {
    RuleKind kind = RuleKind::CourseInBand;
    QString a;
    QString b;
    QString origin; // where it was read ("regeln.csv, Zeile 3"), for messages; may be empty
};

struct Problem {
    std::vector<Offer> offers;
    std::vector<Pupil> pupils;
    int bands = 12;
    std::vector<Rule> rules;
    // The school-wide largest size of a course ("Höchstens" for every course whose offer sets none); 0: none.
    int largestSize = 0;

    // The size limits that hold for the courses of an offer: its own, else the school-wide largest size; 0: none.
    int mostOf(int offer) const;
    int leastOf(int offer) const;

    // Courses are numbered offer by offer: the courses of offer o are firstCourse(o) .. firstCourse(o) +
    // offers[o].courses - 1.
    int courseCount() const;
    int firstCourse(int offer) const;
    int offerOfCourse(int course) const;
    // "FACH-KURSARTn", n from 1 within its offer ("Mathematik-LK2"); -1 from courseByName when none.
    QString courseName(int course) const;
    int courseByName(const QString& name) const;
    int offerByName(const QString& subject, const QString& kursart) const;
    // How many pupils chose each offer.
    std::vector<int> demand() const;
};

namespace detail {
    struct Compiled;
}

// A problem with its rules resolved once to courses, bands and pupils. Whatever measures a plan, names its
// faults, bounds it, places its pupils or searches it takes one of these, so that the rules are resolved
// once however often plans are measured (the window measures on every drag, the planner every round).
// Immutable; copies share it, also across threads.
class CompiledProblem {
public:
    explicit CompiledProblem(Problem problem = {});
    const Problem& problem() const;
    // The German reason the problem cannot be planned (as validate() gives it), "" when it can. A problem
    // that cannot be planned still measures its plans, without its rules.
    const QString& error() const;
    bool valid() const { return error().isEmpty(); }
    // The resolved rules, for the planning's own files.
    const detail::Compiled& compiled() const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

// The German reason the problem cannot be planned as it stands (a rule naming an unknown course or pupil,
// a band out of range, rules that contradict each other, an offer with choices but no course, more courses
// than pupils), or "" when it can.
QString validate(const Problem& problem);

// The German reason when two courses get one name ("X" "GK" with 11 courses and "X" "GK1" both make
// "X-GK11"), with the line of the offer; "" when every name is unique.
QString courseNameClash(const Problem& problem);

// The proposal for a course plan: per offer as many courses as a largest size of `largest` pupils needs.
void proposeCourses(Problem& problem, int largest = 25);

// A whole plan. Bands count from 0 here and from 1 wherever a person reads them.
struct Plan {
    std::vector<int> bandOfCourse; // per course
    std::vector<std::vector<int>> courseOfChoice; // per pupil, parallel to Pupil::choices; -1: not placed
    bool empty() const { return bandOfCourse.empty(); }
};

// A plan measured. Compared lexicographically in this order: rules broken, the size limits missed, choices
// not placed, the sizes' differences of parallel courses from the largest down, courses of one offer sharing a
// band. A size limit missed weighs before a choice left out: a room of 22 seats does not take a 23rd pupil,
// so a plan rather leaves his choice out (and says so) than overfills the course.
struct Figures {
    int rulesBroken = 0;
    // The size limits missed, counted in pupils: per course the pupils above its Höchstens plus the pupils
    // missing to its Mindestens (an empty course misses all of them), summed over all courses.
    int sizeExcess = 0;
    QStringList sizeFaults; // per course that misses a limit, in German: "Biologie-GK2: 27 Schüler, höchstens 22"
    int unplaced = 0; // "Nichtwahlen"
    std::vector<int> differences; // per offer with 2 or more courses: largest minus smallest size, sorted descending
    int sameBand = 0; // pairs of courses of one offer in one band
    int largestDifference() const { return differences.empty() ? 0 : differences.front(); }
};
// True when a is the better plan.
bool better(const Figures& a, const Figures& b);
bool operator==(const Figures& a, const Figures& b);

// Per course its size; the figures of a plan (the plan must fit the problem).
std::vector<int> courseSizes(const Problem& problem, const Plan& plan);
Figures measure(const CompiledProblem& problem, const Plan& plan);
// The German descriptions of the rules the plan breaks, one per broken rule.
QStringList brokenRules(const CompiledProblem& problem, const Plan& plan);

// What no plan can beat. Each criterion's bound holds among the plans that meet the bounds of the criteria
// before it (the same-band pairs, for instance, among plans that place every choice with even courses).
struct Bounds {
    int bands = 0; // "Untere Schranke Schienen": the fewest bands that can place every choice
    QString bandsReason; // German: which pupil or group of single courses needs them
    int sizeExcess = 0; // pupils missing to the Mindestens of courses whose offer has too few choices
    int unplaced = 0; // choices beyond the Höchstens of all courses of their offer together
    std::vector<int> differences; // the best the differences can be, sorted descending as in Figures
    int sameBand = 0; // pairs forced where an offer has more courses than bands its pupils can use and fill
    int sameBandPlain = 0; // pairs forced where an offer has more courses than bands its rules allow (any plan)
    bool unsolvable = false; // the bounds alone show that no plan places every choice with every rule
    QString unsolvableReason; // German, naming the pupil or the group of courses
    int largestDifference() const { return differences.empty() ? 0 : differences.front(); }
};
Bounds computeBounds(const CompiledProblem& problem);

// True when the figures meet the bounds: no plan can be better.
bool meetsBounds(const Figures& figures, const Bounds& bounds);

// The criteria in the order plans are compared, each with its own verdict.
enum class Criterion { Rules, Sizes, Unplaced, Differences, SameBand };
struct CriterionVerdict {
    Criterion criterion;
    QString name; // German: "Regelverstöße", "Kursgrößen außerhalb der Grenzen", "Nichtwahlen", "Kursdifferenzen", …
    QString value; // the plan's figure as text
    QString bound; // its bound as text
    bool atBound = false; // the figure reaches its bound: no plan is better in it ("optimal")
    bool impossible = false; // the bounds show that no plan reaches 0 here ("unlösbar")
};
std::vector<CriterionVerdict> criterionVerdicts(const Figures& figures, const Bounds& bounds);
// "optimal", "unlösbar" or "offen": the verdict alone, where the bound stands beside it.
QString criterionVerdictWord(const CriterionVerdict& verdict);
// "optimal", "unlösbar" or "offen (Schranke X)", for a criterion's row in the window or a report.
QString criterionVerdictText(const CriterionVerdict& verdict);

// The whole plan for the given band of each course: each pupil's choices placed in as many courses as his
// bands allow (a matching per pupil), and the pupils moved between parallel courses until the sizes are as
// even as local moves make them. Deterministic. Rules on pupils hold; rules on bands are measured only.
// An empty plan when the problem cannot be planned or a band does not fit it.
Plan placePupils(const CompiledProblem& problem, const std::vector<int>& bandOfCourse);

// Why a choice that a plan leaves out could not be placed, in German ("Alle Kurse liegen in belegten
// Schienen", "Regel: Schüler nicht in Kurs").
QString unplacedReason(const CompiledProblem& problem, const Plan& plan, int pupil, int choiceIndex);

} // namespace fw::planning
