#include "planning/search.h"

#include "planning/assignment.h"

#include <algorithm>
#include <cassert>
#include <bit>

namespace fw::planning::detail {

namespace {
    constexpr int HistoryLength = 400;
    constexpr long long Unplaced = 1LL << 40; // a choice left out weighs more than any sizes
    constexpr long long SizeMiss = 1LL << 46; // a pupil beyond a course's limits weighs more than any choices left out
    constexpr long long StepsBeforeRestart = 30000;
    // In the search's guide a choice left out weighs as much as moving a pupil from a course of 200 to one
    // of 0 (measured on planted years of 150 pupils: reaches every choice placed sooner than a strict order).
    constexpr long long UnplacedGuide = 400;
    // A pupil beyond a size limit weighs more in the guide than a choice left out, so that the search rather
    // leaves a choice out than overfills a course, as the strict order does.
    constexpr long long SizeGuide = 4 * UnplacedGuide;
    // Two courses of one offer in one band take a band from each of its pupils that the other courses could
    // use; weighed as a few pupils moved between uneven courses, so that the search keeps parallel courses
    // apart while it evens their sizes (measured on real-shaped years: fewer pairs, sizes as even).
    constexpr long long SameBandGuide = 60;
    // Of the pupil steps once every choice is placed, the share aimed at uneven offers, and the most pupils a
    // chain of them moves.
    constexpr int EvenShare = 40;
    constexpr int EvenChain = 4;
} // namespace

Engine::Engine(const Problem& problem, const Compiled& compiled, uint64_t seed)
    : m_problem(problem)
    , m_c(compiled)
    , m_random(seed)
{
    m_band.assign(std::size_t(m_c.courses), 0);
    m_size.assign(std::size_t(m_c.courses), 0);
    m_assign.assign(m_c.options.size(), -1);
    m_used.assign(problem.pupils.size(), 0);
    m_order.resize(m_c.options.size());
    for (std::size_t p = 0; p < problem.pupils.size(); ++p) {
        const int first = m_c.choiceStart[p], last = m_c.choiceStart[p + 1];
        for (int i = first; i < last; ++i)
            m_order[std::size_t(i)] = i;
        std::stable_sort(m_order.begin() + first, m_order.begin() + last, [&](int a, int b) {
            return m_c.options[std::size_t(a)].size() < m_c.options[std::size_t(b)].size();
        });
    }
    m_bestCost = Cost { 1LL << 60, 0, 0, 0, 0 };
    m_link.resize(std::size_t(m_c.courses));
    m_stamp.assign(problem.pupils.size(), 0);
}

Plan Engine::currentPlan() const
{
    Plan plan;
    plan.bandOfCourse = m_band;
    plan.courseOfChoice.resize(m_problem.pupils.size());
    for (std::size_t p = 0; p < m_problem.pupils.size(); ++p)
        plan.courseOfChoice[p].assign(m_assign.begin() + m_c.choiceStart[p], m_assign.begin() + m_c.choiceStart[p + 1]);
    return plan;
}

void Engine::enter(int p, int choice, int k)
{
    m_assign[std::size_t(choice)] = k;
    int& s = m_size[std::size_t(k)];
    m_cost.squares += 2LL * s + 1;
    m_cost.sizes += sizeMissStep(s, m_c.leastSize[std::size_t(k)], m_c.mostSize[std::size_t(k)]);
    ++s;
    --m_cost.unplaced;
    m_used[std::size_t(p)] |= uint64_t(1) << m_band[std::size_t(k)];
}

void Engine::leave(int p, int choice)
{
    int& k = m_assign[std::size_t(choice)];
    int& s = m_size[std::size_t(k)];
    m_cost.squares -= 2LL * s - 1;
    --s;
    m_cost.sizes -= sizeMissStep(s, m_c.leastSize[std::size_t(k)], m_c.mostSize[std::size_t(k)]);
    ++m_cost.unplaced;
    m_used[std::size_t(p)] &= ~(uint64_t(1) << m_band[std::size_t(k)]);
    k = -1;
}

void Engine::unplacePupil(int p)
{
    for (int i = m_c.choiceStart[std::size_t(p)]; i < m_c.choiceStart[std::size_t(p) + 1]; ++i)
        if (m_assign[std::size_t(i)] >= 0)
            leave(p, i);
    m_used[std::size_t(p)] = 0; // also after band steps that left two of his courses in one band
}

// The pupil's courses must be unplaced; `courses` is per choice (flattened order), -1 for none.
void Engine::setPupil(int p, const std::vector<int>& courses)
{
    const int first = m_c.choiceStart[std::size_t(p)];
    m_used[std::size_t(p)] = 0;
    for (std::size_t j = 0; j < courses.size(); ++j)
        if (courses[j] >= 0)
            enter(p, first + int(j), courses[j]);
        else
            m_assign[std::size_t(first) + j] = -1;
}

bool Engine::hasRoom(int k) const
{
    return m_c.mostSize[std::size_t(k)] == 0 || m_size[std::size_t(k)] < m_c.mostSize[std::size_t(k)];
}

// Room in a course at its Höchstens, by a chain of pupils each moved to a parallel course of the same offer in
// a band free for him, ending in a course with room: only the chain's ends change size, the head one pupil
// less, the tail one more below its Höchstens; nobody's choice is left out. The shortest chain is taken
// (breadth first over the offer's courses); `except` is never moved. False, and nothing changed, when none.
bool Engine::makeRoom(int head, int except)
{
    const int offer = m_c.offerOf[std::size_t(head)];
    const int first = m_problem.firstCourse(offer), count = m_problem.offers[std::size_t(offer)].courses;
    if (count < 2)
        return false;
    for (int k = first; k < first + count; ++k)
        m_link[std::size_t(k)] = Link {};
    m_link[std::size_t(head)].from = head;
    m_queue.assign(1, head);
    int tail = -1;
    const std::vector<int>& pupils = m_c.pupilsOfOffer[std::size_t(offer)];
    for (std::size_t at = 0; at < m_queue.size() && tail < 0; ++at) {
        const int k = m_queue[at];
        const uint64_t band = uint64_t(1) << m_band[std::size_t(k)];
        for (std::size_t i = 0; i < pupils.size() && tail < 0; ++i) {
            const int q = pupils[i];
            if (q == except)
                continue;
            for (int j = m_c.choiceStart[std::size_t(q)]; j < m_c.choiceStart[std::size_t(q) + 1] && tail < 0; ++j) {
                if (m_assign[std::size_t(j)] != k)
                    continue;
                const uint64_t taken = m_used[std::size_t(q)] & ~band;
                for (int next : m_c.options[std::size_t(j)]) {
                    if (m_link[std::size_t(next)].from >= 0 || (taken >> m_band[std::size_t(next)] & 1))
                        continue;
                    m_link[std::size_t(next)] = Link { k, q, j };
                    if (hasRoom(next)) {
                        tail = next;
                        break;
                    }
                    m_queue.push_back(next);
                }
            }
        }
    }
    if (tail < 0)
        return false;
    // From the tail back to the head: each pupil leaves his course for the next one.
    for (int k = tail; m_link[std::size_t(k)].from != k;) {
        const Link link = m_link[std::size_t(k)];
        leave(link.pupil, link.choice);
        enter(link.pupil, link.choice, k);
        k = link.from;
    }
    return true;
}

// A choice left out because the courses of its offer are full or lie in bands he uses: into a course in a
// free band, room made by a chain where it is full; or into a course in a band one of his other courses takes,
// that course moved to a parallel one in a free band (room made there too where needed). The plan then
// leaves out one choice fewer and no course goes beyond a limit.
bool Engine::placeByChain(int p, int choice)
{
    const auto usedBand = [&](int k) { return (m_used[std::size_t(p)] >> m_band[std::size_t(k)] & 1) != 0; };
    for (int k : m_c.options[std::size_t(choice)])
        if (!usedBand(k) && (hasRoom(k) || makeRoom(k, p))) {
            enter(p, choice, k);
            return true;
        }
    const int first = m_c.choiceStart[std::size_t(p)], last = m_c.choiceStart[std::size_t(p) + 1];
    for (int k : m_c.options[std::size_t(choice)]) {
        // His course in k's band, moved to a parallel course in a band free for him.
        int other = -1;
        for (int j = first; j < last; ++j)
            if (m_assign[std::size_t(j)] >= 0 && m_band[std::size_t(m_assign[std::size_t(j)])] == m_band[std::size_t(k)])
                other = j;
        if (other < 0)
            continue;
        for (int to : m_c.options[std::size_t(other)]) {
            if (usedBand(to) || m_band[std::size_t(to)] == m_band[std::size_t(k)])
                continue;
            if (!hasRoom(k) && !makeRoom(k, p))
                break; // no room in k however his other course moves
            if (!hasRoom(to) && !makeRoom(to, p))
                continue;
            leave(p, other);
            enter(p, other, to);
            enter(p, choice, k);
            return true;
        }
    }
    return false;
}

// A chain for every choice left out where one exists, in order (so deterministic).
void Engine::chainAll()
{
    // Without a Höchstens every course has room, and a chain has nothing to do.
    if (std::all_of(m_c.mostSize.begin(), m_c.mostSize.end(), [](int most) { return most == 0; }))
        return;
    for (int p = 0; p < int(m_problem.pupils.size()) && !stopped(); ++p)
        for (int choice = m_c.choiceStart[std::size_t(p)]; choice < m_c.choiceStart[std::size_t(p) + 1]; ++choice)
            if (m_assign[std::size_t(choice)] < 0)
                placeByChain(p, choice);
}

// The pupil's best placement while everyone else stays, in the strict order: fewest pupils beyond a
// course's limits, then as many choices as his bands allow, then the smallest growth of the squared sizes
// (so he prefers the smaller of parallel courses).
// Quick: a maximum matching of his choices to bands by augmenting paths, each choice trying its courses from
// the smallest, a course at its Höchstens not at all. Exact: a minimum-cost assignment (Hungarian method).
void Engine::placePupil(int p, int forbidden, bool exact)
{
    unplacePupil(p);
    const int first = m_c.choiceStart[std::size_t(p)];
    const int n = m_c.choiceStart[std::size_t(p) + 1] - first;
    const int* order = m_order.data() + first;
    std::vector<int>& chosen = m_placement; // per choice in `order`: its course, or -1
    chosen.assign(std::size_t(n), -1);
    if (!exact) {
        // Each choice's open courses, smallest first, one after the other in m_pick; their bands beside them.
        std::vector<int>& open = m_pick;
        open.clear();
        int start[MaxBands + 1];
        for (int i = 0; i < n; ++i) {
            start[i] = int(open.size());
            for (int k : m_c.options[std::size_t(order[i])])
                if (k != forbidden && hasRoom(k))
                    open.push_back(k);
            std::sort(open.begin() + start[i], open.end(), [&](int x, int y) { return m_size[std::size_t(x)] < m_size[std::size_t(y)]; });
        }
        start[n] = int(open.size());
        std::vector<int>& bandOf = m_pickBand;
        bandOf.resize(open.size());
        for (std::size_t t = 0; t < open.size(); ++t)
            bandOf[t] = m_band[std::size_t(open[t])];
        int taken[MaxBands];
        m_matching.match(n, start, bandOf.data(), m_c.bands, taken);
        for (int i = 0; i < n; ++i)
            if (taken[i] >= 0)
                chosen[std::size_t(i)] = open[std::size_t(taken[i])];
    } else {
        // Rows are his choices; columns the bands, then one column per choice for leaving it out. A choice
        // in a band costs the least of its courses there: SizeMiss for each pupil beyond a limit (shifted by
        // one SizeMiss so that no cost is negative; every row takes exactly one column, so the shift changes
        // no choice) plus the growth of the squares.
        const int m = m_c.bands + n;
        constexpr long long Closed = 1LL << 50; // no course of this choice in that band
        std::vector<long long>& cost = m_rest;
        cost.assign(std::size_t(n) * std::size_t(m), Closed);
        std::vector<int>& pick = m_pick;
        pick.assign(std::size_t(n) * std::size_t(m_c.bands), -1);
        for (int i = 0; i < n; ++i) {
            for (int k : m_c.options[std::size_t(order[i])]) {
                if (k == forbidden)
                    continue;
                const int b = m_band[std::size_t(k)];
                const int size = m_size[std::size_t(k)];
                const long long c = SizeMiss * (1 + sizeMissStep(size, m_c.leastSize[std::size_t(k)], m_c.mostSize[std::size_t(k)])) + 2LL * size + 1;
                long long& cell = cost[std::size_t(i) * std::size_t(m) + std::size_t(b)];
                if (c < cell) {
                    cell = c;
                    pick[std::size_t(i) * std::size_t(m_c.bands) + std::size_t(b)] = k;
                }
            }
            for (int j = m_c.bands; j < m; ++j)
                cost[std::size_t(i) * std::size_t(m) + std::size_t(j)] = SizeMiss + Unplaced;
        }
        const std::vector<int> column = minimumCostAssignment(cost, n, m);
        for (int i = 0; i < n; ++i) {
            const int j = column[std::size_t(i)];
            if (j < m_c.bands && cost[std::size_t(i) * std::size_t(m) + std::size_t(j)] < Closed)
                chosen[std::size_t(i)] = pick[std::size_t(i) * std::size_t(m_c.bands) + std::size_t(j)];
        }
    }
    std::vector<int> courses(std::size_t(n), -1);
    for (int i = 0; i < n; ++i)
        courses[std::size_t(order[i] - first)] = chosen[std::size_t(i)];
    setPupil(p, courses);
}

void Engine::clearPlacement()
{
    std::fill(m_size.begin(), m_size.end(), 0);
    std::fill(m_assign.begin(), m_assign.end(), -1);
    std::fill(m_used.begin(), m_used.end(), 0);
    m_cost = Cost {};
    m_cost.unplaced = (long long)m_assign.size();
    for (int least : m_c.leastSize)
        m_cost.sizes += least; // every course empty: each misses its Mindestens whole
}

void Engine::placeAll()
{
    clearPlacement();
    for (int p = 0; p < int(m_problem.pupils.size()) && !stopped(); ++p)
        placePupil(p);
}

int Engine::sameBandPairs() const
{
    int pairs = 0;
    for (int o = 0; o < int(m_problem.offers.size()); ++o) {
        const int first = m_problem.firstCourse(o), k = m_problem.offers[std::size_t(o)].courses;
        for (int i = 0; i < k; ++i)
            for (int j = i + 1; j < k; ++j)
                pairs += m_band[std::size_t(first + i)] == m_band[std::size_t(first + j)];
    }
    return pairs;
}

void Engine::refreshCost()
{
    m_cost.rules = bandRulesBroken(m_c, m_band);
    m_cost.sameBand = sameBandPairs();
}

void Engine::start(const std::vector<int>& bandOfCourse)
{
    m_band = bandOfCourse;
    placeAll();
    refreshCost();
    m_history.assign(HistoryLength, m_cost);
    m_sinceBest = 0;
    if (m_cost < m_bestCost || m_best.empty()) {
        m_bestCost = m_cost;
        m_best = currentPlan();
    }
}

void Engine::startRandom()
{
    std::vector<int> band(std::size_t(m_c.courses), 0);
    for (std::size_t g = 0; g < m_c.groups.size(); ++g) {
        const uint64_t allowed = m_c.groupAllowed[g];
        const int b = m_random.bandIn(allowed);
        for (int k : m_c.groups[g])
            band[std::size_t(k)] = b;
    }
    start(band);
}

void Engine::keepBest()
{
    if (m_cost < m_bestCost) {
        m_bestCost = m_cost;
        m_best = currentPlan();
        m_sinceBest = 0;
    }
}

// Late acceptance compares one number in which a choice left out weighs as much as a few pupils moved
// between uneven courses, so that the search may pass through plans that leave out a choice or two on its way
// to even sizes; the best plan is still kept in Cost's order, whose first places are the objective's.
long long Engine::guide(const Cost& cost) const
{
    return cost.rules * (Unplaced << 4) + cost.sizes * SizeGuide + cost.unplaced * UnplacedGuide + cost.squares
        + cost.sameBand * SameBandGuide;
}

// Late acceptance: a step stands when it is no worse than now or better than the state some steps ago.
void Engine::accept(const Cost& before, const std::vector<Saved>& saved, const std::vector<std::pair<int, int>>& groupBands)
{
    Cost& old = m_history[std::size_t(m_steps % HistoryLength)];
    const long long now = guide(m_cost);
    if (now <= guide(before) || now < guide(old)) {
        old = m_cost;
        keepBest();
        return;
    }
    old = before;
    for (const auto& [course, band] : groupBands)
        m_band[std::size_t(course)] = band;
    for (const Saved& s : saved)
        unplacePupil(s.pupil);
    for (const Saved& s : saved)
        setPupil(s.pupil, s.courses);
    refreshCost();
}

// Moves groups of courses to other bands (given as course, new band) and re-places the pupils it
// concerns: those whose courses now share a band, and those who have a choice left out.
bool Engine::tryBandStep()
{
    if (m_c.groups.empty())
        return false;
    const int g = int(m_random.index(m_c.groups.size()));
    const uint64_t allowed = m_c.groupAllowed[std::size_t(g)] & ~(uint64_t(1) << m_band[std::size_t(m_c.groups[std::size_t(g)].front())]);
    if (allowed == 0)
        return false;
    const int b = m_random.bandIn(allowed);
    std::vector<std::pair<int, int>> moves;
    for (int k : m_c.groups[std::size_t(g)])
        moves.push_back({ k, b });
    // Sometimes a swap: a group in the target band goes to this group's band.
    if (m_random.coin()) {
        const int from = m_band[std::size_t(m_c.groups[std::size_t(g)].front())];
        std::vector<int> there;
        for (std::size_t h = 0; h < m_c.groups.size(); ++h)
            if (int(h) != g && m_band[std::size_t(m_c.groups[h].front())] == b && (m_c.groupAllowed[h] >> from & 1))
                there.push_back(int(h));
        if (!there.empty()) {
            const int h = there[m_random.index(there.size())];
            for (int k : m_c.groups[std::size_t(h)])
                moves.push_back({ k, from });
        }
    }
    const Cost before = m_cost;
    std::vector<std::pair<int, int>> undo;
    ++m_step;
    std::vector<Saved> saved;
    std::vector<int> offers;
    for (const auto& [k, band] : moves) {
        undo.push_back({ k, m_band[std::size_t(k)] });
        m_band[std::size_t(k)] = band;
        offers.push_back(m_c.offerOf[std::size_t(k)]);
    }
    std::sort(offers.begin(), offers.end());
    offers.erase(std::unique(offers.begin(), offers.end()), offers.end());
    std::vector<int> replace;
    for (int o : offers)
        for (int p : m_c.pupilsOfOffer[std::size_t(o)]) {
            if (m_stamp[std::size_t(p)] == m_step)
                continue; // already taken up by another course of this step
            m_stamp[std::size_t(p)] = m_step;
            const int first = m_c.choiceStart[std::size_t(p)], last = m_c.choiceStart[std::size_t(p) + 1];
            saved.push_back({ p, std::vector<int>(m_assign.begin() + first, m_assign.begin() + last) });
            replace.push_back(p);
        }
    for (int p : replace)
        placePupil(p, -1, false);
    refreshCost();
    accept(before, saved, undo);
    return true;
}

// The largest course of an offer whose courses differ by 2 or more (among equal ones the first), else -1.
int Engine::unevenCourse(int offer) const
{
    const int first = m_problem.firstCourse(offer), count = m_problem.offers[std::size_t(offer)].courses;
    if (count < 2)
        return -1;
    int largest = first, smallest = first;
    for (int k = first + 1; k < first + count; ++k) {
        if (m_size[std::size_t(k)] > m_size[std::size_t(largest)])
            largest = k;
        if (m_size[std::size_t(k)] < m_size[std::size_t(smallest)])
            smallest = k;
    }
    return m_size[std::size_t(largest)] - m_size[std::size_t(smallest)] >= 2 ? largest : -1;
}

// Evens an uneven offer: a pupil of its largest course placed afresh with that course closed to him. Where
// his other courses moved with him and made their offer uneven, a pupil of the course he entered follows, and
// so on, up to EvenChain pupils, judged as one step. An offer is often evened only at another's cost and that
// one at none: with a band for each advanced course, a pupil who changes his biology course must change his
// English one too. Single pupil steps find such a chain only by passing through worse plans one at a time.
bool Engine::tryEvenStep()
{
    m_uneven.clear();
    for (int o = 0; o < int(m_problem.offers.size()); ++o)
        if (unevenCourse(o) >= 0)
            m_uneven.push_back(o);
    if (m_uneven.empty())
        return false;
    const Cost before = m_cost;
    std::vector<Saved> saved;
    ++m_step;
    int offer = m_uneven[m_random.index(m_uneven.size())];
    for (int link = 0; link < EvenChain && offer >= 0; ++link) {
        const int course = unevenCourse(offer);
        if (course < 0)
            break;
        m_candidates.clear();
        for (int q : m_c.pupilsOfOffer[std::size_t(offer)]) {
            if (m_stamp[std::size_t(q)] == m_step)
                continue;
            for (int j = m_c.choiceStart[std::size_t(q)]; j < m_c.choiceStart[std::size_t(q) + 1]; ++j)
                if (m_assign[std::size_t(j)] == course) {
                    m_candidates.push_back(q);
                    break;
                }
        }
        if (m_candidates.empty())
            break;
        const int q = m_candidates[m_random.index(m_candidates.size())];
        m_stamp[std::size_t(q)] = m_step;
        const int first = m_c.choiceStart[std::size_t(q)], last = m_c.choiceStart[std::size_t(q) + 1];
        saved.push_back({ q, std::vector<int>(m_assign.begin() + first, m_assign.begin() + last) });
        placePupil(q, course);
        // The next link: an offer of his that he now takes in another course, where that course is now the
        // largest of an uneven offer.
        offer = -1;
        const std::vector<int>& was = saved.back().courses;
        for (int j = first; j < last && offer < 0; ++j) {
            const int k = m_assign[std::size_t(j)];
            if (k >= 0 && k != was[std::size_t(j - first)] && unevenCourse(m_c.offerOf[std::size_t(k)]) == k)
                offer = m_c.offerOf[std::size_t(k)];
        }
    }
    if (saved.empty())
        return false;
    accept(before, saved, {});
    return true;
}

// Moves one pupil: his best placement, or one of his courses closed to him for this step.
bool Engine::tryPupilStep()
{
    const int p = int(m_random.index(m_problem.pupils.size()));
    const int first = m_c.choiceStart[std::size_t(p)], last = m_c.choiceStart[std::size_t(p) + 1];
    if (first == last)
        return false;
    int forbidden = -1;
    if (m_random.coin()) {
        const int i = first + int(m_random.below(uint64_t(last - first)));
        if (m_c.options[std::size_t(i)].size() >= 2)
            forbidden = m_assign[std::size_t(i)];
    }
    const Cost before = m_cost;
    std::vector<Saved> saved { { p, std::vector<int>(m_assign.begin() + first, m_assign.begin() + last) } };
    placePupil(p, forbidden);
    accept(before, saved, {});
    return true;
}

void Engine::checkCost() const
{
#ifndef NDEBUG
    Cost fresh;
    fresh.rules = bandRulesBroken(m_c, m_band);
    fresh.sameBand = sameBandPairs();
    std::vector<int> size(std::size_t(m_c.courses), 0);
    for (int k : m_assign)
        if (k >= 0)
            ++size[std::size_t(k)];
        else
            ++fresh.unplaced;
    for (int k = 0; k < m_c.courses; ++k) {
        fresh.squares += (long long)size[std::size_t(k)] * size[std::size_t(k)];
        fresh.sizes += sizeMiss(size[std::size_t(k)], m_c.leastSize[std::size_t(k)], m_c.mostSize[std::size_t(k)]);
    }
    assert(fresh == m_cost && size == m_size);
#endif
}

void Engine::perturb()
{
    std::vector<int> band = m_best.bandOfCourse;
    const int moves = std::max<int>(1, int(m_c.groups.size()) / 8);
    for (int i = 0; i < moves; ++i) {
        const std::size_t g = m_random.index(m_c.groups.size());
        const uint64_t allowed = m_c.groupAllowed[g];
        const int b = m_random.bandIn(allowed);
        for (int k : m_c.groups[g])
            band[std::size_t(k)] = b;
    }
    start(band);
}

void Engine::run(long long steps)
{
    polish();
    for (long long i = 0; i < steps; ++i) {
        if (stopped())
            return;
        // Band steps while choices are left out; then mostly pupils, to even the sizes, some of them in chains
        // aimed at the uneven offers.
        const int pupilShare = m_cost.unplaced > 0 ? 20 : 60;
        if (m_random.percent(pupilShare)) {
            if (m_cost.unplaced > 0 || !m_random.percent(EvenShare) || !tryEvenStep())
                tryPupilStep();
        } else {
            tryBandStep();
        }
        ++m_steps;
        checkCost();
        if (++m_sinceBest > StepsBeforeRestart) {
            perturb();
            m_sinceBest = 0;
        }
    }
}

void Engine::polish()
{
    bool moved = true;
    for (int pass = 0; moved && pass < 200 && !stopped(); ++pass) {
        const Cost start = m_cost;
        for (int p = 0; p < int(m_problem.pupils.size()) && !stopped(); ++p)
            placePupil(p);
        chainAll();
        moved = m_cost < start;
    }
    keepBest();
}

void Engine::polishBest()
{
    if (m_best.empty())
        return;
    m_band = m_best.bandOfCourse;
    clearPlacement();
    for (int p = 0; p < int(m_problem.pupils.size()); ++p)
        setPupil(p, m_best.courseOfChoice[std::size_t(p)]);
    refreshCost();
    polish();
    m_history.assign(HistoryLength, m_cost);
    m_sinceBest = 0;
}

} // namespace fw::planning::detail
