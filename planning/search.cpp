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
} // namespace

Engine::Engine(const Problem& problem, const Compiled& compiled, uint64_t seed)
    : m_problem(problem)
    , m_c(compiled)
    , m_rng(seed)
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

void Engine::unplacePupil(int p)
{
    for (int i = m_c.choiceStart[std::size_t(p)]; i < m_c.choiceStart[std::size_t(p) + 1]; ++i) {
        int& k = m_assign[std::size_t(i)];
        if (k >= 0) {
            int& s = m_size[std::size_t(k)];
            m_cost.squares -= 2LL * s - 1;
            --s;
            m_cost.sizes -= sizeMissStep(s, m_c.leastSize[std::size_t(k)], m_c.mostSize[std::size_t(k)]);
            ++m_cost.unplaced;
            k = -1;
        }
    }
    m_used[std::size_t(p)] = 0;
}

// The pupil's courses must be unplaced; `courses` is per choice (flattened order), -1 for none.
void Engine::setPupil(int p, const std::vector<int>& courses)
{
    const int first = m_c.choiceStart[std::size_t(p)];
    uint64_t used = 0;
    for (std::size_t j = 0; j < courses.size(); ++j) {
        const int k = courses[j];
        m_assign[std::size_t(first) + j] = k;
        if (k < 0)
            continue;
        int& s = m_size[std::size_t(k)];
        m_cost.squares += 2LL * s + 1;
        m_cost.sizes += sizeMissStep(s, m_c.leastSize[std::size_t(k)], m_c.mostSize[std::size_t(k)]);
        ++s;
        --m_cost.unplaced;
        used |= uint64_t(1) << m_band[std::size_t(k)];
    }
    m_used[std::size_t(p)] = used;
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
        // Each choice's open courses, smallest first, one after the other in m_pick.
        std::vector<int>& open = m_pick;
        open.clear();
        int start[MaxBands + 1];
        for (int i = 0; i < n; ++i) {
            start[i] = int(open.size());
            for (int k : m_c.options[std::size_t(order[i])])
                if (k != forbidden && sizeMissStep(m_size[std::size_t(k)], 0, m_c.mostSize[std::size_t(k)]) <= 0)
                    open.push_back(k);
            std::sort(open.begin() + start[i], open.end(), [&](int x, int y) { return m_size[std::size_t(x)] < m_size[std::size_t(y)]; });
        }
        start[n] = int(open.size());
        int bandOwner[MaxBands];
        int courseIn[MaxBands];
        std::fill(bandOwner, bandOwner + m_c.bands, -1);
        std::vector<char>& seen = m_seen;
        const auto augment = [&](auto&& self, int i) -> bool {
            for (int t = start[i]; t < start[i + 1]; ++t) {
                const int k = open[std::size_t(t)];
                const int b = m_band[std::size_t(k)];
                if (seen[std::size_t(b)])
                    continue;
                seen[std::size_t(b)] = 1;
                if (bandOwner[b] < 0 || self(self, bandOwner[b])) {
                    bandOwner[b] = i;
                    courseIn[b] = k;
                    return true;
                }
            }
            return false;
        };
        for (int i = 0; i < n; ++i) {
            seen.assign(std::size_t(m_c.bands), 0);
            augment(augment, i);
        }
        for (int b = 0; b < m_c.bands; ++b)
            if (bandOwner[b] >= 0)
                chosen[std::size_t(bandOwner[b])] = courseIn[b];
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
        int pick = int(m_rng() % uint64_t(std::popcount(allowed)));
        int b = 0;
        for (; b < m_c.bands; ++b)
            if ((allowed >> b & 1) && pick-- == 0)
                break;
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

// The search is guided by one number in which a choice left out weighs as much as a few pupils moved
// between uneven courses, so that it may pass through plans that leave out a choice or two on its way to
// even sizes; the best plan is still kept in the strict order (rules, left out, sizes).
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
    const int g = int(m_rng() % m_c.groups.size());
    const uint64_t allowed = m_c.groupAllowed[std::size_t(g)] & ~(uint64_t(1) << m_band[std::size_t(m_c.groups[std::size_t(g)].front())]);
    if (allowed == 0)
        return false;
    int pick = int(m_rng() % uint64_t(std::popcount(allowed)));
    int b = 0;
    for (; b < m_c.bands; ++b)
        if ((allowed >> b & 1) && pick-- == 0)
            break;
    std::vector<std::pair<int, int>> moves;
    for (int k : m_c.groups[std::size_t(g)])
        moves.push_back({ k, b });
    // Sometimes a swap: a group in the target band goes to this group's band.
    if (m_rng() % 2 == 0) {
        const int from = m_band[std::size_t(m_c.groups[std::size_t(g)].front())];
        std::vector<int> there;
        for (std::size_t h = 0; h < m_c.groups.size(); ++h)
            if (int(h) != g && m_band[std::size_t(m_c.groups[h].front())] == b && (m_c.groupAllowed[h] >> from & 1))
                there.push_back(int(h));
        if (!there.empty()) {
            const int h = there[std::size_t(m_rng() % there.size())];
            for (int k : m_c.groups[std::size_t(h)])
                moves.push_back({ k, from });
        }
    }
    const Cost before = m_cost;
    std::vector<std::pair<int, int>> undo;
    m_stamp.resize(m_problem.pupils.size(), 0);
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

// Moves one pupil: his best placement, or one of his courses closed to him for this step.
bool Engine::tryPupilStep()
{
    const int p = int(m_rng() % m_problem.pupils.size());
    const int first = m_c.choiceStart[std::size_t(p)], last = m_c.choiceStart[std::size_t(p) + 1];
    if (first == last)
        return false;
    int forbidden = -1;
    if (m_rng() % 2 == 0) {
        const int i = first + int(m_rng() % uint64_t(last - first));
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
        const std::size_t g = m_rng() % m_c.groups.size();
        const uint64_t allowed = m_c.groupAllowed[g];
        int pick = int(m_rng() % uint64_t(std::popcount(allowed)));
        int b = 0;
        for (; b < m_c.bands; ++b)
            if ((allowed >> b & 1) && pick-- == 0)
                break;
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
        // Band steps while choices are left out; then mostly pupils, to even the sizes.
        const int pupilShare = m_cost.unplaced > 0 ? 20 : 60;
        if (int(m_rng() % 100) < pupilShare)
            tryPupilStep();
        else
            tryBandStep();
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
