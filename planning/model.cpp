/*
 * Numbers and names the courses of a problem, measures plans and puts the results into German
 * words. A course is just a number that runs through the offers in order, so counting, naming and
 * lookup walk the offers the same way. A plan goes through measure() to Figures, which better()
 * ranks and which meetsBounds() and criterionVerdicts() hold against the Bounds. Both measure()
 * and brokenRules() take the rules already compiled, so that count and texts come from the same
 * tests. A plan must match the problem's course counts, as its bands are looked up by course
 * number.
 */
#include "planning/model.h"

#include "planning/search.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <numeric>

namespace fw::planning {

using detail::Compiled;

// A negative count is taken as 0 here, in firstCourse() and in offerOfCourse() alike; if one of
// them differed, course numbers would shift between them.
int Problem::courseCount() const
{
    int n = 0;
    for (const Offer& o : offers)
        n += std::max(0, o.courses);
    return n;
}

// With 2, 0 and 3 courses, offer 2 starts at course 2 + 0 = 2. An offer equal to offers.size()
// gives courseCount().
int Problem::firstCourse(int offer) const
{
    int n = 0;
    for (int o = 0; o < offer; ++o)
        n += std::max(0, offers[std::size_t(o)].courses);
    return n;
}

// Takes each offer's count off the number until the rest falls inside one. With 2, 0 and 3
// courses, course 3 becomes 1 after the first offer, stays 1 after the empty one and lies in offer
// 2. The number must not be negative; one past the last course gives -1.
int Problem::offerOfCourse(int course) const
{
    for (int o = 0; o < int(offers.size()); ++o) {
        const int k = std::max(0, offers[std::size_t(o)].courses);
        if (course < k)
            return o;
        course -= k;
    }
    return -1;
}

// Empty for a number past the last course. Within its offer a course counts from 1: course 3 in an
// offer that starts at 2 gets 3 - 2 + 1 = 2.
QString Problem::courseName(int course) const
{
    const int o = offerOfCourse(course);
    if (o < 0)
        return {};
    const Offer& offer = offers[std::size_t(o)];
    return QStringLiteral("%1-%2%3").arg(offer.subject, offer.kursart).arg(course - firstCourse(o) + 1);
}

// Builds the names in course order and gives the first that matches, without regard to case or
// outer spaces. It walks the courses on each call, so for many names an index is better, as
// readKursplan() builds one.
int Problem::courseByName(const QString& name) const
{
    const QString wanted = name.trimmed();
    int course = 0;
    for (const Offer& offer : offers) {
        const QString stem = offer.subject + QLatin1Char('-') + offer.kursart;
        for (int n = 1; n <= offer.courses; ++n, ++course)
            if (wanted.compare(stem + QString::number(n), Qt::CaseInsensitive) == 0)
                return course;
    }
    return -1;
}

// Trims the texts asked for, not those stored in the offers.
int Problem::offerByName(const QString& subject, const QString& kursart) const
{
    for (int o = 0; o < int(offers.size()); ++o)
        if (offers[std::size_t(o)].subject.compare(subject.trimmed(), Qt::CaseInsensitive) == 0
            && offers[std::size_t(o)].kursart.compare(kursart.trimmed(), Qt::CaseInsensitive) == 0)
            return o;
    return -1;
}

// The offer's own limit replaces the school-wide one even when it is larger: with largestSize 25,
// an own 28 gives 28 and an own 0 gives 25.
int Problem::mostOf(int offer) const
{
    const int own = offers[std::size_t(offer)].most;
    return own > 0 ? own : std::max(0, largestSize);
}

// There is no school-wide least to fall back on, so an offer that sets none gets 0.
int Problem::leastOf(int offer) const
{
    return std::max(0, offers[std::size_t(offer)].least);
}

// Counts choices as made, whether or not a plan places them. Each index must lie within offers.
std::vector<int> Problem::demand() const
{
    std::vector<int> d(offers.size(), 0);
    for (const Pupil& p : pupils)
        for (int o : p.choices)
            ++d[std::size_t(o)];
    return d;
}

// Maps each case-folded name to the offer that made it first and stops at the first repeat.
// Courses of one offer differ in their number, so a clash is between two offers.
QString courseNameClash(const Problem& problem)
{
    // Rules and files find courses by name without regard to case: subject "X" Kursart "GK" with 11
    // courses and Kursart "GK1" both make "X-GK11", and a rule would bind to whichever comes first.
    QHash<QString, int> named;
    int course = 0;
    for (int o = 0; o < int(problem.offers.size()); ++o)
        for (int k = 0; k < problem.offers[std::size_t(o)].courses; ++k, ++course) {
            const QString name = problem.courseName(course);
            const int earlier = named.value(name.toCaseFolded(), -1);
            if (earlier < 0) {
                named.insert(name.toCaseFolded(), o);
                continue;
            }
            const Offer& a = problem.offers[std::size_t(earlier)];
            const Offer& b = problem.offers[std::size_t(o)];
            // Points to the later offer, where the name came up again, and to the earlier one only
            // if the later has no origin.
            const QString where = !b.origin.isEmpty() ? b.origin + QStringLiteral(": ")
                : !a.origin.isEmpty()                 ? a.origin + QStringLiteral(": ")
                                                      : QString();
            return QStringLiteral("%1Der Kursname „%2“ entsteht aus %3 (%4) und aus %5 (%6); Kursnamen müssen eindeutig sein. "
                                  "Bitte eine Kursart oder ein Fach anders nennen.")
                .arg(where, name, a.subject, a.kursart, b.subject, b.kursart);
        }
    return {};
}

// Rounds up: with 25 as the largest size, 50 pupils give 74 / 25 = 2 courses and 51 give 75 / 25 =
// 3. New counts renumber the courses, so a plan made before may no longer fit.
void proposeCourses(Problem& problem, int largest)
{
    // Keeps the division below from dividing by 0.
    largest = std::max(1, largest);
    const std::vector<int> demand = problem.demand();
    for (std::size_t o = 0; o < problem.offers.size(); ++o)
        problem.offers[o].courses = demand[o] == 0 ? 0 : (demand[o] + largest - 1) / largest;
}



// Compiles the whole problem for its error and drops the result. Code that goes on to measure
// plans should hold a CompiledProblem instead of compiling twice.
QString validate(const Problem& problem)
{
    Compiled c;
    QString error;
    if (!detail::compile(problem, c, error))
        return error;
    return {};
}

// The first figure that differs decides. Equal figures give false both ways round, as a strict
// order must.
bool better(const Figures& a, const Figures& b)
{
    if (a.rulesBroken != b.rulesBroken)
        return a.rulesBroken < b.rulesBroken;
    if (a.sizeExcess != b.sizeExcess)
        return a.sizeExcess < b.sizeExcess;
    if (a.unplaced != b.unplaced)
        return a.unplaced < b.unplaced;
    // Both lists run from the largest down, so the largest difference decides first: {2, 2} beats
    // {3, 0} although its sum is larger.
    if (a.differences != b.differences)
        return std::lexicographical_compare(a.differences.begin(), a.differences.end(), b.differences.begin(), b.differences.end());
    return a.sameBand < b.sameBand;
}

// sizeFaults is left out, as it only puts into words what sizeExcess counts.
bool operator==(const Figures& a, const Figures& b)
{
    return a.rulesBroken == b.rulesBroken && a.sizeExcess == b.sizeExcess && a.unplaced == b.unplaced && a.differences == b.differences && a.sameBand == b.sameBand;
}

// Skips -1, a choice not placed, and numbers past the last course, which would write beyond the
// vector.
std::vector<int> courseSizes(const Problem& problem, const Plan& plan)
{
    std::vector<int> size(std::size_t(problem.courseCount()), 0);
    for (const auto& courses : plan.courseOfChoice)
        for (int k : courses)
            if (k >= 0 && k < int(size.size()))
                ++size[std::size_t(k)];
    return size;
}

namespace {
    // The rules on pupils a plan breaks, each by its index in Problem::rules.
    template <typename Fault>
    void pupilRulesBroken(const Compiled& c, const Plan& plan, Fault fault)
    {
        for (const Compiled::PupilRule& rule : c.pupilRules) {
            // A pupil the plan has no entry for, as in an empty plan, breaks no rule here.
            if (std::size_t(rule.pupil) >= plan.courseOfChoice.size())
                continue;
            const std::vector<int>& in = plan.courseOfChoice[std::size_t(rule.pupil)];
            const bool sits = std::find(in.begin(), in.end(), rule.course) != in.end();
            // One test for both kinds of rule: the pupil must sit in the course and does not, or
            // must not and does.
            if (sits != rule.in)
                fault(rule.rule);
        }
    }
} // namespace

// Counts broken rules and unplaced choices over the whole plan, then goes offer by offer for
// sizes, differences and shared bands.
Figures measure(const CompiledProblem& model, const Plan& plan)
{
    const Problem& problem = model.problem();
    const Compiled& c = model.compiled();
    Figures f;
    if (c.courses > 0)
        f.rulesBroken = detail::bandRulesBroken(c, plan.bandOfCourse);
    pupilRulesBroken(c, plan, [&](int) { ++f.rulesBroken; });
    for (const auto& courses : plan.courseOfChoice)
        f.unplaced += int(std::count(courses.begin(), courses.end(), -1));
    const std::vector<int> size = courseSizes(problem, plan);
    for (int o = 0; o < int(problem.offers.size()); ++o) {
        const int k = problem.offers[std::size_t(o)].courses;
        const int least = problem.leastOf(o), most = problem.mostOf(o);
        for (int course = problem.firstCourse(o); course < problem.firstCourse(o) + k; ++course) {
            const int n = size[std::size_t(course)];
            const int missed = detail::sizeMiss(n, least, most);
            if (missed == 0)
                continue;
            f.sizeExcess += missed;
            // A most of 0 means no limit, so it is tested before n > most: a course of 3 with a
            // least of 5 and no most would otherwise be reported as too large.
            f.sizeFaults.append(most > 0 && n > most ? QStringLiteral("%1: %2 Schüler, höchstens %3").arg(problem.courseName(course)).arg(n).arg(most)
                                         : QStringLiteral("%1: %2 Schüler, mindestens %3").arg(problem.courseName(course)).arg(n).arg(least));
        }
        // A single course has no parallel one to differ from or share a band with, so it adds no
        // entry to differences.
        if (k < 2)
            continue;
        const auto first = size.begin() + problem.firstCourse(o);
        // Sizes 25, 23 and 20 give 25 - 20 = 5.
        f.differences.push_back(*std::max_element(first, first + k) - *std::min_element(first, first + k));
        // Counts pairs, not courses: two in one band make 1, three make 3.
        for (int i = 0; i < k; ++i)
            for (int j = i + 1; j < k; ++j)
                if (plan.bandOfCourse[std::size_t(problem.firstCourse(o) + i)] == plan.bandOfCourse[std::size_t(problem.firstCourse(o) + j)])
                    ++f.sameBand;
    }
    // better() and the comparisons with the bounds rely on this order; unsorted, equal plans could
    // look different.
    std::sort(f.differences.begin(), f.differences.end(), std::greater<>());
    return f;
}

// Runs the same tests as measure(), but collects texts: first those of the band rules, then those
// of the rules on pupils.
QStringList brokenRules(const CompiledProblem& model, const Plan& plan)
{
    const Problem& problem = model.problem();
    const Compiled& c = model.compiled();
    QStringList texts;
    if (c.courses > 0)
        detail::bandRulesBroken(c, plan.bandOfCourse, &problem, &texts);
    pupilRulesBroken(c, plan, [&](int r) {
        const Rule& rule = problem.rules[std::size_t(r)];
        texts.append(QStringLiteral("Regel %1;%2;%3 nicht erfüllt").arg(ruleKindName(rule.kind), rule.a, rule.b));
    });
    return texts;
}

// Sizes, unplaced choices and differences must equal their bounds, because bounds.sameBand holds
// only among such plans. An unsolvable problem gives false even when the figures match.
bool meetsBounds(const Figures& figures, const Bounds& bounds)
{
    return !bounds.unsolvable && figures.rulesBroken == 0 && figures.sizeExcess == bounds.sizeExcess
        && figures.unplaced == bounds.unplaced && figures.differences == bounds.differences && figures.sameBand <= bounds.sameBand;
}

namespace {
    // {3, 1, 0} becomes "3 1 0"; an empty list gets a dash, so that the text is not blank.
    QString numbersText(const std::vector<int>& numbers)
    {
        QStringList texts;
        for (int n : numbers)
            texts.append(QString::number(n));
        return texts.isEmpty() ? QStringLiteral("–") : texts.join(QLatin1Char(' '));
    }
} // namespace

std::vector<CriterionVerdict> criterionVerdicts(const Figures& f, const Bounds& b)
{
    std::vector<CriterionVerdict> rows;
    // Impossible wins over being at the bound: 4 pupils outside the sizes with a bound of 4 is the
    // best there is, yet it shows as unlösbar, not as optimal.
    const auto row = [&](Criterion criterion, const char* name, const QString& value, const QString& bound, bool atBound, bool impossible) {
        rows.push_back({ criterion, QString::fromUtf8(name), value, bound, atBound && !impossible, impossible });
    };
    // Rules and size limits: the bounds cannot tell which rule will be broken, so "unlösbar" goes to the
    // criterion whose bound is above 0, or to the choices where the pupils or the solver show it.
    const bool sizesImpossible = b.sizeExcess > 0;
    // An unsolvable problem with a size bound of 0 marks the choices; with a size bound of 4 and
    // an unplaced bound of 0, only the sizes are marked.
    const bool unplacedImpossible = b.unplaced > 0 || (b.unsolvable && !sizesImpossible);
    row(Criterion::Rules, "Regelverstöße", QString::number(f.rulesBroken), QStringLiteral("0"), f.rulesBroken == 0, false);
    row(Criterion::Sizes, "Schüler außerhalb der Kursgrößen", QString::number(f.sizeExcess), QString::number(b.sizeExcess),
        f.sizeExcess <= b.sizeExcess, sizesImpossible);
    row(Criterion::Unplaced, "Nichtwahlen", QString::number(f.unplaced), QString::number(b.unplaced), f.unplaced <= b.unplaced,
        unplacedImpossible);
    // The lists are compared whole, so one entry off leaves the criterion open even when the
    // largest difference matches.
    row(Criterion::Differences, "Kursdifferenzen", numbersText(f.differences), numbersText(b.differences),
        f.differences == b.differences, false);
    // The sharper same-band bound holds only among plans at the bounds before it; elsewhere the plain one.
    const bool before = f.rulesBroken == 0 && f.sizeExcess == b.sizeExcess && f.unplaced == b.unplaced && f.differences == b.differences;
    // With a sharper bound of 2 and a plain one of 1, a plan with 2 pairs is optimal if it meets
    // the earlier bounds; if it misses one, it is held against 1 and stays open.
    row(Criterion::SameBand, "Parallele Kurse in einer Schiene", QString::number(f.sameBand),
        QString::number(before ? b.sameBand : b.sameBandPlain), f.sameBand <= (before ? b.sameBand : b.sameBandPlain), false);
    return rows;
}

// Impossible is asked first, so it also wins in a verdict built elsewhere with both flags set.
QString criterionVerdictWord(const CriterionVerdict& verdict)
{
    if (verdict.impossible)
        return QStringLiteral("unlösbar");
    if (verdict.atBound)
        return QStringLiteral("optimal");
    return QStringLiteral("offen");
}

QString criterionVerdictText(const CriterionVerdict& verdict)
{
    if (verdict.impossible || verdict.atBound)
        return criterionVerdictWord(verdict);
    return QStringLiteral("offen (Schranke %1)").arg(verdict.bound);
}

// Meant for a choice the plan leaves out; both indices must be in range. A rule that ties this
// choice to one course is looked for first, since the parallel courses are then no way out.
QString unplacedReason(const CompiledProblem& model, const Plan& plan, int pupil, int choiceIndex)
{
    const Problem& problem = model.problem();
    const Pupil& p = problem.pupils[std::size_t(pupil)];
    const int offer = p.choices[std::size_t(choiceIndex)];
    const Offer& o = problem.offers[std::size_t(offer)];
    for (const Compiled::PupilRule& rule : model.compiled().pupilRules)
        if (rule.in && rule.pupil == pupil && rule.choice == choiceIndex)
            return QStringLiteral("Regel: Schüler in Kurs %1, dessen Schiene belegt ist").arg(problem.rules[std::size_t(rule.rule)].b.trimmed());
    QStringList taken;
    uint64_t named = 0; // two courses of the offer in one band name it once
    for (int k = problem.firstCourse(offer); k < problem.firstCourse(offer) + o.courses; ++k) {
        const int band = plan.bandOfCourse[std::size_t(k)];
        // The shift binds before the mask, so this tests the bit of the band. It needs bands from
        // 0 to 63, which MostBands = 64 allows for.
        if (named >> band & 1)
            continue;
        named |= uint64_t(1) << band;
        QString by;
        for (std::size_t j = 0; j < p.choices.size(); ++j) {
            // -1 for the choice in question and for others left out, so these do not count as
            // taking a band.
            const int other = plan.courseOfChoice[std::size_t(pupil)][j];
            if (other >= 0 && plan.bandOfCourse[std::size_t(other)] == band)
                by = problem.courseName(other);
        }
        // Bands are shown from 1, so band 3 reads "Schiene 4"; "frei" stands where none of the
        // pupil's placed courses lies in the band.
        taken.append(QStringLiteral("Schiene %1 mit %2").arg(band + 1).arg(by.isEmpty() ? QStringLiteral("frei") : by));
    }
    return QStringLiteral("kein Kurs in einer freien Schiene (%1)").arg(taken.join(QStringLiteral(", ")));
}

} // namespace fw::planning
