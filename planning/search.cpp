#include "planning/search.h"

#include <algorithm>
#include <bit>

namespace fw::planning::detail {

namespace {
    constexpr int HistoryLength = 400;
    constexpr long long Unplaced = 1LL << 40; // a choice left out weighs more than any sizes
    constexpr long long StepsBeforeRestart = 30000;
    // In the search's guide a choice left out weighs as much as moving a pupil from a course of 200 to one
    // of 0 (measured on planted years of 150 pupils: reaches every choice placed sooner than a strict order).
    constexpr long long UnplacedGuide = 400;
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
    m_bestCost = Cost { 1LL << 60, 0, 0, 0 };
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
        ++s;
        --m_cost.unplaced;
        used |= uint64_t(1) << m_band[std::size_t(k)];
    }
    m_used[std::size_t(p)] = used;
}

// The pupil's best placement while everyone else stays: as many choices as his bands allow, then the
// smallest growth of the squared sizes (so he prefers the smaller of parallel courses). A bounded
// exhaustive search over his choices, those with the fewest courses first.
void Engine::placePupil(int p, int forbidden, bool exact)
{
    unplacePupil(p);
    const int first = m_c.choiceStart[std::size_t(p)];
    const int n = m_c.choiceStart[std::size_t(p) + 1] - first;
    const int* order = m_order.data() + first;
    // First a maximum matching of his choices to bands (augmenting paths, smaller courses tried first):
    // how many choices can be placed at all, and a placement to beat.
    int bandOwner[MaxBands];
    int courseIn[MaxBands];
    std::fill(bandOwner, bandOwner + m_c.bands, -1);
    std::vector<char>& seen = m_seen;
    const auto augment = [&](auto&& self, int i) -> bool {
        const std::vector<int>& opts = m_c.options[std::size_t(order[i])];
        int sorted[16];
        int m = 0;
        for (int k : opts)
            if (k != forbidden && m < 16)
                sorted[m++] = k;
        std::sort(sorted, sorted + m, [&](int a, int b) { return m_size[std::size_t(a)] < m_size[std::size_t(b)]; });
        for (int t = 0; t < m; ++t) {
            const int b = m_band[std::size_t(sorted[t])];
            if (seen[std::size_t(b)])
                continue;
            seen[std::size_t(b)] = 1;
            if (bandOwner[b] < 0 || self(self, bandOwner[b])) {
                bandOwner[b] = i;
                courseIn[b] = sorted[t];
                return true;
            }
        }
        return false;
    };
    int matched = 0;
    for (int i = 0; i < n; ++i) {
        seen.assign(std::size_t(m_c.bands), 0);
        matched += augment(augment, i);
    }
    m_dfsCur.assign(std::size_t(n), -1);
    m_dfsBest.assign(std::size_t(n), -1);
    long long best = Unplaced * (n - matched);
    for (int b = 0; b < m_c.bands; ++b)
        if (bandOwner[b] >= 0) {
            m_dfsBest[std::size_t(bandOwner[b])] = courseIn[b];
            best += 2LL * m_size[std::size_t(courseIn[b])] + 1;
        }
    if (!exact) {
        std::vector<int> courses(std::size_t(n), -1);
        for (int i = 0; i < n; ++i)
            courses[std::size_t(order[i] - first)] = m_dfsBest[std::size_t(i)];
        setPupil(p, courses);
        return;
    }
    // The exact placement: a minimum-cost assignment of his choices to bands, where a choice costs the
    // growth of the squares of its smallest allowed course in that band, and a choice left out costs
    // Unplaced (one column of its own per choice). Hungarian method, rows are choices.
    const int m = m_c.bands + n;
    constexpr long long Closed = 1LL << 50; // no course of this choice in that band
    std::vector<long long>& cost = m_rest;
    cost.assign(std::size_t(n) * std::size_t(m), Closed);
    std::vector<int>& pick = m_dfsCur;
    pick.assign(std::size_t(n) * std::size_t(m_c.bands), -1);
    for (int i = 0; i < n; ++i) {
        for (int k : m_c.options[std::size_t(order[i])]) {
            if (k == forbidden)
                continue;
            const int b = m_band[std::size_t(k)];
            const long long c = 2LL * m_size[std::size_t(k)] + 1;
            long long& cell = cost[std::size_t(i) * std::size_t(m) + std::size_t(b)];
            if (c < cell) {
                cell = c;
                pick[std::size_t(i) * std::size_t(m_c.bands) + std::size_t(b)] = k;
            }
        }
        for (int j = m_c.bands; j < m; ++j)
            cost[std::size_t(i) * std::size_t(m) + std::size_t(j)] = Unplaced;
    }
    {
        std::vector<long long> u(std::size_t(n) + 1, 0), v(std::size_t(m) + 1, 0), minv(std::size_t(m) + 1);
        std::vector<int> owner(std::size_t(m) + 1, 0), way(std::size_t(m) + 1, 0);
        std::vector<char> used(std::size_t(m) + 1);
        constexpr long long Inf = 1LL << 62;
        for (int i = 1; i <= n; ++i) {
            owner[0] = i;
            int j0 = 0;
            std::fill(minv.begin(), minv.end(), Inf);
            std::fill(used.begin(), used.end(), 0);
            do {
                used[std::size_t(j0)] = 1;
                const int i0 = owner[std::size_t(j0)];
                long long delta = Inf;
                int j1 = 0;
                for (int j = 1; j <= m; ++j)
                    if (!used[std::size_t(j)]) {
                        const long long cur = cost[std::size_t(i0 - 1) * std::size_t(m) + std::size_t(j - 1)] - u[std::size_t(i0)] - v[std::size_t(j)];
                        if (cur < minv[std::size_t(j)]) {
                            minv[std::size_t(j)] = cur;
                            way[std::size_t(j)] = j0;
                        }
                        if (minv[std::size_t(j)] < delta) {
                            delta = minv[std::size_t(j)];
                            j1 = j;
                        }
                    }
                for (int j = 0; j <= m; ++j)
                    if (used[std::size_t(j)]) {
                        u[std::size_t(owner[std::size_t(j)])] += delta;
                        v[std::size_t(j)] -= delta;
                    } else
                        minv[std::size_t(j)] -= delta;
                j0 = j1;
            } while (owner[std::size_t(j0)] != 0);
            do {
                const int j1 = way[std::size_t(j0)];
                owner[std::size_t(j0)] = owner[std::size_t(j1)];
                j0 = j1;
            } while (j0 != 0);
        }
        long long total = 0;
        std::vector<int> chosen(std::size_t(n), -1);
        for (int j = 1; j <= m_c.bands; ++j) {
            const int i = owner[std::size_t(j)] - 1;
            if (i < 0)
                continue;
            const long long c = cost[std::size_t(i) * std::size_t(m) + std::size_t(j - 1)];
            if (c >= Closed)
                continue;
            chosen[std::size_t(i)] = pick[std::size_t(i) * std::size_t(m_c.bands) + std::size_t(j - 1)];
            total += c;
        }
        int left = 0;
        for (int i = 0; i < n; ++i)
            left += chosen[std::size_t(i)] < 0;
        // Never worse than the matching found above (guards the method against a fault of its own).
        if (total + left * Unplaced <= best)
            m_dfsBest = chosen;
    }
    std::vector<int> courses(std::size_t(n), -1);
    for (int i = 0; i < n; ++i)
        courses[std::size_t(order[i] - first)] = m_dfsBest[std::size_t(i)];
    setPupil(p, courses);
}

void Engine::clearPlacement()
{
    std::fill(m_size.begin(), m_size.end(), 0);
    std::fill(m_assign.begin(), m_assign.end(), -1);
    std::fill(m_used.begin(), m_used.end(), 0);
    m_cost = Cost {};
    m_cost.unplaced = (long long)m_assign.size();
}

void Engine::placeAll()
{
    clearPlacement();
    for (int p = 0; p < int(m_problem.pupils.size()) && !stopped(); ++p)
        placePupil(p);
}

int Engine::rulePenalty() const
{
    int broken = 0;
    for (const Compiled::Pair& pair : m_c.apart)
        if (m_band[std::size_t(pair.a)] == m_band[std::size_t(pair.b)])
            ++broken;
    int count[MaxBands];
    for (const Compiled::Most& most : m_c.most) {
        std::fill(count, count + m_c.bands, 0);
        for (int k : most.courses)
            ++count[m_band[std::size_t(k)]];
        for (int b = 0; b < m_c.bands; ++b)
            broken += std::max(0, count[b] - most.limit);
    }
    return broken;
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
    m_cost.rules = rulePenalty();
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
    return cost.rules * (Unplaced << 4) + cost.unplaced * UnplacedGuide + cost.squares;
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

bool Engine::trySwapStep()
{
    return tryBandStep();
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

void Engine::run(long long steps, const std::atomic<bool>& cancel)
{
    polish();
    for (long long i = 0; i < steps; ++i) {
        if (cancel.load(std::memory_order_relaxed))
            return;
        // Band steps while choices are left out; then mostly pupils, to even the sizes.
        const int pupilShare = m_cost.unplaced > 0 ? 20 : 60;
        if (int(m_rng() % 100) < pupilShare)
            tryPupilStep();
        else
            tryBandStep();
        ++m_steps;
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
