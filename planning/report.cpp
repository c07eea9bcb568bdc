/*
 * Works out what a plan looks like to its readers and puts it into German text. planReport gathers
 * course sizes, their differences, unplaced choices, broken rules and bands into one structure;
 * the text functions format such pieces, and reportText strings them together line by line. Both
 * sides read the plan through courseOfChoice, where a negative entry is a choice not placed, and
 * bandOfCourse. No state is kept between calls, so a report must be printed with the same problem
 * and plan it was made from.
 */
#include "planning/report.h"

#include "output/record.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace fw::planning {

namespace {
    // The collection file's own code of a subject ("#bi", "#fr3", "#DE"), as letters: "BI", "FR", "DE";
    // empty where the file has none ("#??" stands for a subject the line cannot hold).
    QString subjectCode(const QString& subject)
    {
        for (const QByteArray& code : { basicSubjectCode(subject, 1), advancedSubjectCode(subject), additionalSubjectCode(subject, 1) }) {
            QString letters;
            // Only ASCII letters are kept, which drops the "#" and a trailing digit: "#fr3" leaves
            // "fr" and is returned as "FR".
            for (const char c : code)
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                    letters += QLatin1Char(c);
            if (!letters.isEmpty())
                return letters.toUpper();
        }
        return {};
    }

    QString joined(const std::vector<int>& numbers)
    {
        QStringList parts;
        for (int n : numbers)
            parts.append(QString::number(n));
        return parts.join(QStringLiteral(", "));
    }

    // The pupil's course in each band (-1 where none).
    std::vector<int> coursesByBand(const Problem& problem, const Plan& plan, int pupil)
    {
        // One slot per band relies on a pupil sitting in at most one course per band; a second one
        // would overwrite the first here.
        std::vector<int> in(std::size_t(problem.bands), -1);
        for (int course : plan.courseOfChoice[std::size_t(pupil)])
            if (course >= 0)
                in[std::size_t(plan.bandOfCourse[std::size_t(course)])] = course;
        return in;
    }

    // One entry per unplaced choice, in the order of the pupil's choices, with the reason and the
    // offers that occupy the bands where its courses lie.
    std::vector<Nichtwahl> nichtwahlenOf(const CompiledProblem& model, const Plan& plan, int pupil)
    {
        const Problem& problem = model.problem();
        std::vector<Nichtwahl> out;
        const std::vector<int>& placed = plan.courseOfChoice[std::size_t(pupil)];
        std::vector<int> in;
        for (std::size_t j = 0; j < placed.size(); ++j) {
            if (placed[j] >= 0)
                continue;
            // The band table is built at the first unplaced choice and reused for the later ones,
            // so a pupil with every choice placed costs only the scan.
            if (in.empty())
                in = coursesByBand(problem, plan, pupil);
            Nichtwahl n;
            n.pupil = pupil;
            n.choice = int(j);
            n.offer = problem.pupils[std::size_t(pupil)].choices[j];
            n.reason = unplacedReason(model, plan, pupil, int(j));
            // The courses of an offer are numbered in a row: with first 7 and 3 courses the loop
            // visits 7, 8 and 9.
            const int first = problem.firstCourse(n.offer);
            for (int k = first; k < first + problem.offers[std::size_t(n.offer)].courses; ++k) {
                // A band where the pupil has no course blocks nothing, so blockedBy can stay
                // empty; then only the reason text explains the choice.
                const int other = in[std::size_t(plan.bandOfCourse[std::size_t(k)])];
                if (other < 0)
                    continue;
                // Blockers are offers, not courses, and each is listed once. If two parallel
                // courses lie in the same band, the pupil's one course there blocks both but is
                // entered a single time, which keeps the counts in planReport per unplaced choice.
                const int blocker = problem.offerOfCourse(other);
                if (std::find(n.blockedBy.begin(), n.blockedBy.end(), blocker) == n.blockedBy.end())
                    n.blockedBy.push_back(blocker);
            }
            std::sort(n.blockedBy.begin(), n.blockedBy.end());
            out.push_back(std::move(n));
        }
        return out;
    }

    // Pairs (offer, count) most first, a tie in offer order.
    std::vector<std::pair<int, int>> byCount(const std::map<int, int>& counts)
    {
        // The map hands out its pairs by ascending offer and the stable sort keeps that order
        // among equals: {2:1, 5:3, 7:1} becomes (5,3), (2,1), (7,1).
        std::vector<std::pair<int, int>> out(counts.begin(), counts.end());
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        return out;
    }

    QString namesText(const Problem& problem, const std::vector<std::pair<int, int>>& offers, bool counts)
    {
        QStringList parts;
        for (const auto& [offer, n] : offers)
            parts.append(counts ? QStringLiteral("%1 (%2x)").arg(offerName(problem, offer)).arg(n) : offerName(problem, offer));
        return parts.join(QStringLiteral(", "));
    }
} // namespace

QString offerName(const Problem& problem, int offer)
{
    const Offer& o = problem.offers[std::size_t(offer)];
    return QStringLiteral("%1 %2").arg(o.subject, o.kursart);
}

// Uses the letter code only while it is unambiguous among the problem's offers; otherwise, or
// without a code, the full subject is written before the Kursart.
QString offerShortName(const Problem& problem, int offer)
{
    const Offer& o = problem.offers[std::size_t(offer)];
    QString code = subjectCode(o.subject);
    // Offers of the same subject are passed over, since the Kursart tells them apart; one clash
    // with a different subject is enough to drop the code.
    if (!code.isEmpty())
        for (const Offer& other : problem.offers)
            // Another subject already written as these letters, or abbreviated to them as well.
            if (other.subject != o.subject
                && (other.subject.compare(code, Qt::CaseInsensitive) == 0 || subjectCode(other.subject) == code)) {
                code.clear();
                break;
            }
    return QStringLiteral("%1-%2").arg(code.isEmpty() ? o.subject : code, o.kursart);
}

// Spaces around the text and its case do not matter, so " lk " counts as LK; whatever is neither
// LK nor GK, an empty text included, goes to Other.
KursartGroup kursartGroup(const QString& kursart)
{
    const QString k = kursart.trimmed();
    if (k.compare(QLatin1String("LK"), Qt::CaseInsensitive) == 0)
        return KursartGroup::Advanced;
    if (k.compare(QLatin1String("GK"), Qt::CaseInsensitive) == 0)
        return KursartGroup::Basic;
    return KursartGroup::Other;
}

QString kursartGroupName(KursartGroup group)
{
    switch (group) {
    case KursartGroup::Advanced:
        return QStringLiteral("Leistungskurse");
    case KursartGroup::Basic:
        return QStringLiteral("Grundkurse");
    case KursartGroup::Other:
        break;
    }
    return QStringLiteral("Andere Kursarten");
}

// The plan must have a row for this pupil: unlike planReport, nothing here returns early for an
// empty plan.
PupilPlan pupilPlan(const CompiledProblem& model, const Plan& plan, int pupil)
{
    return PupilPlan { pupil, coursesByBand(model.problem(), plan, pupil), nichtwahlenOf(model, plan, pupil) };
}

PlanReport planReport(const CompiledProblem& model, const Plan& plan)
{
    const Problem& problem = model.problem();
    PlanReport report;
    // Must come before the code below, which indexes the plan's arrays by course and pupil.
    if (plan.empty())
        return report;
    const std::vector<int> size = courseSizes(problem, plan);

    for (int o = 0; o < int(problem.offers.size()); ++o) {
        const int k = problem.offers[std::size_t(o)].courses;
        // A single course has nothing to be compared with, so such offers appear neither in the
        // sizes nor in the histogram.
        if (k < 2)
            continue;
        const auto first = size.begin() + problem.firstCourse(o);
        OfferSizes s { o, std::vector<int>(first, first + k), 0 };
        // Largest minus smallest course: sizes 24, 21 and 23 give a difference of 3.
        s.difference = *std::max_element(s.sizes.begin(), s.sizes.end()) - *std::min_element(s.sizes.begin(), s.sizes.end());
        report.sizes.push_back(std::move(s));
    }
    // The histogram below depends on this order, as it opens a new entry whenever the difference
    // changes. Ties stay in offer order.
    std::stable_sort(report.sizes.begin(), report.sizes.end(), [](const OfferSizes& a, const OfferSizes& b) { return a.difference > b.difference; });

    for (const KursartGroup group : { KursartGroup::Advanced, KursartGroup::Basic, KursartGroup::Other }) {
        DifferenceGroup g { group, {} };
        for (const OfferSizes& s : report.sizes) {
            if (kursartGroup(problem.offers[std::size_t(s.offer)].kursart) != group)
                continue;
            // Comparing with the last entry suffices because equal differences are adjacent: 3, 3,
            // 1 within a group gives two entries, the first with two offers.
            if (g.counts.empty() || g.counts.back().difference != s.difference)
                g.counts.push_back(DifferenceCount { s.difference, {} });
            g.counts.back().offers.push_back(s.offer);
        }
        if (!g.counts.empty())
            report.histogram.push_back(std::move(g));
    }

    // Keyed by offer, so collisions come out in offer order and the stable sort further down keeps
    // that order among equal counts.
    std::map<int, Collision> byOffer;
    std::map<int, std::map<int, int>> blockers;
    for (int p = 0; p < int(problem.pupils.size()); ++p)
        for (Nichtwahl& n : nichtwahlenOf(model, plan, p)) {
            Collision& c = byOffer[n.offer];
            c.offer = n.offer;
            // Counted before n is moved away below. One unplaced choice can add to several
            // blockers, so the counts of an offer may sum to more than its unplaced choices.
            for (int b : n.blockedBy)
                ++blockers[n.offer][b];
            c.nichtwahlen.push_back(std::move(n));
            ++report.nichtwahlen;
        }
    for (auto& [offer, c] : byOffer) {
        // For an offer without blockers the lookup yields an empty map, and collisionText then
        // leaves out the "kollidiert mit" part.
        c.with = byCount(blockers[offer]);
        report.collisions.push_back(std::move(c));
    }
    std::stable_sort(report.collisions.begin(), report.collisions.end(),
        [](const Collision& a, const Collision& b) { return a.nichtwahlen.size() > b.nichtwahlen.size(); });

    report.brokenRules = brokenRules(model, plan);

    // A flag per band and pupil rather than a running sum, so that a pupil counts once in a band
    // however many choices lead there.
    std::vector<std::vector<char>> sits(std::size_t(problem.bands), std::vector<char>(problem.pupils.size(), 0));
    for (std::size_t p = 0; p < problem.pupils.size(); ++p)
        for (int course : plan.courseOfChoice[p])
            if (course >= 0)
                sits[std::size_t(plan.bandOfCourse[std::size_t(course)])][p] = 1;
    for (int b = 0; b < problem.bands; ++b) {
        BandSummary band;
        band.band = b;
        std::map<int, int> perOffer;
        for (int c = 0; c < problem.courseCount(); ++c)
            if (plan.bandOfCourse[std::size_t(c)] == b) {
                band.courses.push_back(c);
                ++perOffer[problem.offerOfCourse(c)];
            }
        band.pupils = int(std::count(sits[std::size_t(b)].begin(), sits[std::size_t(b)].end(), 1));
        // Only offers with two or more courses in this band are noted; bandText lists them as an
        // extra remark.
        for (const auto& [offer, n] : perOffer)
            if (n > 1)
                band.repeated.emplace_back(offer, n);
        report.bands.push_back(std::move(band));
    }
    return report;
}

QString offerSizesText(const Problem& problem, const OfferSizes& sizes)
{
    return QStringLiteral("%1: %2").arg(offerName(problem, sizes.offer), joined(sizes.sizes));
}

// A positive names limits how many offers are written out, zero or less writes them all. The count
// before the bracket stays the full one: five offers with names 2 read "5x" followed by two names
// and "…".
QString differenceText(const Problem& problem, const DifferenceCount& count, int names)
{
    QStringList parts;
    for (int o : count.offers) {
        // Checked before adding, so the "…" appears only if at least one offer is really left out.
        if (names > 0 && parts.size() == names) {
            parts.append(QStringLiteral("…"));
            break;
        }
        parts.append(offerShortName(problem, o));
    }
    return QStringLiteral("Differenz %1: %2x (%3)").arg(count.difference).arg(count.offers.size()).arg(parts.join(QStringLiteral(", ")));
}

QString collisionText(const Problem& problem, const Collision& collision)
{
    const int n = int(collision.nichtwahlen.size());
    QString text = QStringLiteral("%1: %2 %3").arg(offerName(problem, collision.offer)).arg(n).arg(n == 1 ? QStringLiteral("Nichtwahl") : QStringLiteral("Nichtwahlen"));
    if (!collision.with.empty())
        text += QStringLiteral(", kollidiert mit %1").arg(namesText(problem, collision.with, true));
    return text;
}

QString nichtwahlText(const Problem& problem, const Nichtwahl& nichtwahl)
{
    return QStringLiteral("%1: %2 – %3").arg(problem.pupils[std::size_t(nichtwahl.pupil)].name, offerName(problem, nichtwahl.offer), nichtwahl.reason);
}

// courseSizes is indexed by course number over the whole problem, not by position within the band.
// Bands count from 0 in the data and from 1 in the text, so band 0 is written as "Schiene 1".
QString bandText(const Problem& problem, const BandSummary& band, const std::vector<int>& courseSizes)
{
    if (band.courses.empty())
        return QStringLiteral("Schiene %1: kein Kurs").arg(band.band + 1);
    QStringList courses;
    for (int c : band.courses)
        courses.append(QStringLiteral("%1 (%2)").arg(problem.courseName(c)).arg(courseSizes[std::size_t(c)]));
    QString text = QStringLiteral("Schiene %1: %2 Schüler; %3").arg(band.band + 1).arg(band.pupils).arg(courses.join(QStringLiteral(", ")));
    if (!band.repeated.empty()) {
        QStringList repeated;
        for (const auto& [offer, n] : band.repeated)
            repeated.append(QStringLiteral("%1 (%2 Kurse)").arg(offerName(problem, offer)).arg(n));
        text += QStringLiteral("; mehrere Kurse eines Fachs: %1").arg(repeated.join(QStringLiteral(", ")));
    }
    return text;
}

// An empty plan gives no lines at all, not even headings. Otherwise the headings are written even
// when nothing falls under them.
QStringList reportText(const Problem& problem, const Plan& plan, const PlanReport& report, bool withPupils)
{
    QStringList lines;
    if (plan.empty())
        return lines;
    const QString indent = QStringLiteral("  ");
    lines.append(QStringLiteral("Kursgrößen der Fächer mit parallelen Kursen (größte Differenz zuerst):"));
    if (report.sizes.empty())
        lines.append(indent + QStringLiteral("keine"));
    for (const OfferSizes& s : report.sizes)
        lines.append(indent + offerSizesText(problem, s));
    lines.append(QStringLiteral("Verteilung der Kursdifferenzen:"));
    if (report.histogram.empty())
        lines.append(indent + QStringLiteral("keine"));
    for (const DifferenceGroup& g : report.histogram) {
        lines.append(indent + kursartGroupName(g.group) + QLatin1Char(':'));
        for (const DifferenceCount& c : g.counts)
            lines.append(indent + indent + differenceText(problem, c));
    }
    lines.append(QStringLiteral("Kollisionen: %1 Nichtwahlen").arg(report.nichtwahlen));
    for (const Collision& c : report.collisions) {
        lines.append(indent + collisionText(problem, c));
        // Pupils' names enter the report only through these lines; without withPupils the
        // collisions show offers and counts alone.
        if (withPupils)
            for (const Nichtwahl& n : c.nichtwahlen)
                lines.append(indent + indent + nichtwahlText(problem, n));
    }
    lines.append(QStringLiteral("Regelverstöße: %1").arg(report.brokenRules.size()));
    for (const QString& rule : report.brokenRules)
        lines.append(indent + rule);
    lines.append(QStringLiteral("Schienen:"));
    // The report keeps sizes only for offers with parallel courses, so the sizes of all courses
    // are worked out again from the plan for the band lines.
    const std::vector<int> size = courseSizes(problem, plan);
    for (const BandSummary& b : report.bands)
        lines.append(indent + bandText(problem, b, size));
    return lines;
}

} // namespace fw::planning
