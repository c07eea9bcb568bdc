// What no plan can beat: the fewest bands, size limits no plan meets, the best differences of parallel
// courses and the pairs of them forced into one band.
#include "planning/model.h"

#include "planning/assignment.h"
#include "planning/search.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <numeric>

namespace fw::planning {

using detail::Compiled;

namespace {
    // The largest clique of a small graph (adjacency as bit rows), by branch and bound; stops after a
    // budget of nodes with the best found.
    void clique(const std::vector<std::vector<char>>& adj, std::vector<int>& current, std::vector<int> candidates,
        std::vector<int>& best, long long& budget)
    {
        if (current.size() > best.size())
            best = current;
        if (--budget < 0)
            return;
        while (!candidates.empty()) {
            if (current.size() + candidates.size() <= best.size())
                return;
            const int v = candidates.back();
            candidates.pop_back();
            std::vector<int> next;
            for (int u : candidates)
                if (adj[std::size_t(v)][std::size_t(u)])
                    next.push_back(u);
            current.push_back(v);
            clique(adj, current, next, best, budget);
            current.pop_back();
        }
    }
} // namespace

Bounds computeBounds(const CompiledProblem& model)
{
    Bounds bounds;
    if (!model.valid())
        return bounds;
    const Problem& problem = model.problem();
    const Compiled& c = model.compiled();
    detail::Matching matching;
    // Each pupil needs a band of its own for every choice; the rules may narrow the bands a choice can take.
    int deficit = 0;
    for (int p = 0; p < int(problem.pupils.size()); ++p) {
        const Pupil& pupil = problem.pupils[std::size_t(p)];
        const int n = int(pupil.choices.size());
        if (n > bounds.bands) {
            bounds.bands = n;
            bounds.bandsReason = QStringLiteral("„%1“ hat %2 Wahlen").arg(pupil.name).arg(n);
        }
        std::vector<uint64_t> bands(std::size_t(n), 0);
        for (int j = 0; j < n; ++j)
            for (int k : c.options[std::size_t(c.choiceStart[std::size_t(p)] + j)])
                bands[std::size_t(j)] |= c.allowed[std::size_t(k)];
        const int placed = matching.matchMasks(bands, c.bands);
        if (n - placed > deficit) {
            deficit = n - placed;
            bounds.unsolvable = true;
            bounds.unsolvableReason = n > c.bands
                ? QStringLiteral("„%1“ hat %2 Wahlen, es gibt aber nur %3 Schienen.").arg(pupil.name).arg(n).arg(c.bands)
                : QStringLiteral("Die Regeln lassen den %1 Wahlen von „%2“ nur %3 verschiedene Schienen.").arg(n).arg(pupil.name).arg(placed);
        }
    }
    // Offers with a single course that some pupil chose together each need a band of their own.
    std::vector<int> single;
    std::vector<int> singleIndex(problem.offers.size(), -1);
    for (int o = 0; o < int(problem.offers.size()); ++o)
        if (problem.offers[std::size_t(o)].courses == 1) {
            singleIndex[std::size_t(o)] = int(single.size());
            single.push_back(o);
        }
    std::vector<std::vector<char>> adj(single.size(), std::vector<char>(single.size(), 0));
    for (const Pupil& pupil : problem.pupils)
        for (int a : pupil.choices)
            for (int b : pupil.choices)
                if (a != b && singleIndex[std::size_t(a)] >= 0 && singleIndex[std::size_t(b)] >= 0)
                    adj[std::size_t(singleIndex[std::size_t(a)])][std::size_t(singleIndex[std::size_t(b)])] = 1;
    std::vector<int> current, best, all(single.size());
    std::iota(all.begin(), all.end(), 0);
    long long budget = 200000;
    clique(adj, current, all, best, budget);
    if (int(best.size()) > bounds.bands) {
        QStringList names;
        for (int i : best)
            names.append(problem.courseName(problem.firstCourse(single[std::size_t(i)])));
        names.sort();
        bounds.bands = int(best.size());
        bounds.bandsReason = QStringLiteral("die einzigen Kurse ihres Fachs %1 werden paarweise gemeinsam gewählt")
                                 .arg(names.join(QStringLiteral(", ")));
        if (bounds.bands > c.bands) {
            bounds.unsolvable = true;
            bounds.unsolvableReason = QStringLiteral("Die Kurse %1 sind je der einzige Kurs ihres Fachs und werden paarweise "
                                                     "gemeinsam gewählt: sie brauchen %2 Schienen, es gibt nur %3.")
                                          .arg(names.join(QStringLiteral(", ")))
                                          .arg(bounds.bands)
                                          .arg(c.bands);
        }
    }
    // Size limits no plan can meet: more choices than the Höchstens of all the offer's courses together
    // leave the rest out; fewer choices than the Mindestens of all its courses leave some course short
    // (every course counts, an empty one too: the course plan opens it).
    const std::vector<int> demand = problem.demand();
    QStringList sizeReasons;
    for (int o = 0; o < int(problem.offers.size()); ++o) {
        const Offer& offer = problem.offers[std::size_t(o)];
        const int k = offer.courses, d = demand[std::size_t(o)];
        const int least = problem.leastOf(o), most = problem.mostOf(o);
        if (k < 1)
            continue;
        const QString name = QStringLiteral("%1 (%2)").arg(offer.subject, offer.kursart);
        if (most > 0 && d > (long long)most * k) {
            bounds.unplaced += d - most * k;
            const QString courses = k == 1 ? QStringLiteral("ein Kurs mit höchstens %1 Schülern fasst").arg(most)
                                           : QStringLiteral("%1 Kurse mit je höchstens %2 Schülern fassen").arg(k).arg(most);
            sizeReasons.append(QStringLiteral("%1 hat %2 Wahlen, %3 aber nur %4.").arg(name).arg(d).arg(courses).arg(most * k));
        }
        if (least > 0 && d < (long long)least * k) {
            bounds.sizeExcess += least * k - d;
            const QString courses = k == 1 ? QStringLiteral("ein Kurs mit mindestens %1 Schülern braucht").arg(least)
                                           : QStringLiteral("%1 Kurse mit je mindestens %2 Schülern brauchen").arg(k).arg(least);
            sizeReasons.append(QStringLiteral("%1 hat %2 Wahlen, %3 aber %4.").arg(name).arg(d).arg(courses).arg(least * k));
        }
    }
    if (!sizeReasons.isEmpty()) {
        bounds.unsolvable = true;
        if (!bounds.unsolvableReason.isEmpty())
            sizeReasons.prepend(bounds.unsolvableReason);
        bounds.unsolvableReason = sizeReasons.join(QLatin1Char(' '));
    }
    // Parallel courses: even when the offer's pupils divide evenly among them, else 1 apart.
    // Courses of one offer share a band only when it has more courses than bands to take. Among plans that
    // place every choice with even courses (each course has pupils then), a course can only sit in a band
    // where one of its pupils can take it with all his other choices in other bands: a pupil with three
    // advanced courses in the bands they are kept to has none of his basic courses there, and a course fixed
    // to a band takes that band from all its pupils. And a band holds no more of the offer's courses than
    // the pupils who can take it there fill at even sizes.
    const bool placesAll = !bounds.unsolvable && bounds.unplaced == 0;
    std::vector<uint64_t> choiceBands;
    std::vector<int> canUse(std::size_t(c.bands)), held(std::size_t(c.bands)), inBand(std::size_t(c.bands));
    for (int o = 0; o < int(problem.offers.size()); ++o) {
        const int k = problem.offers[std::size_t(o)].courses;
        if (k < 2)
            continue;
        bounds.differences.push_back(demand[std::size_t(o)] % k == 0 ? 0 : 1);
        uint64_t bands = 0;
        for (int i = 0; i < k; ++i)
            bands |= c.allowed[std::size_t(problem.firstCourse(o) + i)];
        // The fewest pairs of k courses in bands that hold held[b] of them each: the courses one at a time into
        // the band where they add the fewest (a course added to m others adds m pairs). -1 when they do not fit.
        const auto leastPairs = [&] {
            int pairs = 0;
            for (int i = 0; i < k; ++i) {
                int best = -1;
                for (int b = 0; b < c.bands; ++b)
                    if (inBand[std::size_t(b)] < held[std::size_t(b)] && (best < 0 || inBand[std::size_t(b)] < inBand[std::size_t(best)]))
                        best = b;
                if (best < 0)
                    return -1;
                pairs += inBand[std::size_t(best)]++;
            }
            return pairs;
        };
        // Any number of courses in each band of `usable` (in one band when there is none).
        const auto forcedPairs = [&](uint64_t usable) {
            for (int b = 0; b < c.bands; ++b) {
                held[std::size_t(b)] = (usable >> b & 1) || (usable == 0 && b == 0) ? k : 0;
                inBand[std::size_t(b)] = 0;
            }
            return leastPairs();
        };
        bounds.sameBandPlain += forcedPairs(bands);
        if (!placesAll) {
            bounds.sameBand += forcedPairs(bands);
            continue;
        }
        // Per band, how many of the offer's pupils can take it there. With even courses every course has at
        // least `least` pupils, so a band holds no more of its courses than those pupils fill: a band that few
        // of them can use (those with an advanced course fewer, say) holds none.
        const int least = demand[std::size_t(o)] / k;
        const int enough = least > 0 ? least * k : 1; // pupils beyond these change nothing
        std::fill(canUse.begin(), canUse.end(), 0);
        int open = std::popcount(bands); // bands still counting
        for (int p : c.pupilsOfOffer[std::size_t(o)]) {
            if (open == 0)
                break;
            const Pupil& pupil = problem.pupils[std::size_t(p)];
            const int n = int(pupil.choices.size());
            choiceBands.assign(std::size_t(n), 0);
            int mine = -1;
            for (int j = 0; j < n; ++j) {
                for (int course : c.options[std::size_t(c.choiceStart[std::size_t(p)] + j)])
                    choiceBands[std::size_t(j)] |= c.allowed[std::size_t(course)];
                if (pupil.choices[std::size_t(j)] == o)
                    mine = j;
            }
            for (int b = 0; b < c.bands; ++b) {
                if (!(bands >> b & 1) || canUse[std::size_t(b)] >= enough)
                    continue;
                // His other choices matched to the bands other than b.
                std::vector<uint64_t> others;
                for (int j = 0; j < n; ++j)
                    if (j != mine)
                        others.push_back(choiceBands[std::size_t(j)] & ~(uint64_t(1) << b));
                if (matching.matchMasks(others, c.bands) == int(others.size()) && ++canUse[std::size_t(b)] >= enough)
                    --open;
            }
        }
        uint64_t usable = 0;
        for (int b = 0; b < c.bands; ++b) {
            held[std::size_t(b)] = least > 0 ? canUse[std::size_t(b)] / least : (canUse[std::size_t(b)] > 0 ? k : 0);
            inBand[std::size_t(b)] = 0;
            if (canUse[std::size_t(b)] > 0)
                usable |= uint64_t(1) << b;
        }
        // Where even courses cannot all be filled, the bands its pupils can use at all still bound the pairs.
        const int pairs = leastPairs();
        bounds.sameBand += pairs >= 0 ? pairs : forcedPairs(usable);
    }
    std::sort(bounds.differences.begin(), bounds.differences.end(), std::greater<>());
    return bounds;
}

} // namespace fw::planning
