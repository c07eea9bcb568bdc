// "Every choice placed under every rule with these bands" as a SAT model for CaDiCaL.
//
// Variables: x(k,b) course k lies in band b (only the bands its rules allow); z(i,k) choice i sits in
// course k (only where a choice has two or more courses left; otherwise the choice's one course is
// given); u(i,b) choice i takes band b, implied by z(i,k) and x(k,b). Each course in exactly one band, each
// choice in exactly one of its courses, at most one choice of a pupil per band, and the rules on bands as
// clauses ("Höchstens je Schiene" by a sequential counter). Parallel courses no rule names are
// interchangeable, so their bands are ordered to cut the symmetric copies.
#include "planning/search.h"

#include <cadical.hpp>

namespace fw::planning::detail {

namespace {
    class Stop : public CaDiCaL::Terminator {
    public:
        explicit Stop(const StopSignal& stop)
            : m_stop(stop)
        {
        }
        bool terminate() override { return m_stop.stopped(); }

    private:
        const StopSignal& m_stop;
    };
} // namespace

struct Prover::Impl {
    CaDiCaL::Solver solver;
    Stop stop;
    int next = 0;
    std::vector<std::vector<int>> x; // per course and band: variable or 0
    int bands = 0;

    explicit Impl(const StopSignal& signal)
        : stop(signal)
    {
    }
    int fresh() { return ++next; }
    void clause(std::initializer_list<int> lits)
    {
        for (int l : lits)
            solver.add(l);
        solver.add(0);
    }
    void clause(const std::vector<int>& lits)
    {
        for (int l : lits)
            solver.add(l);
        solver.add(0);
    }
    void atMostOne(const std::vector<int>& lits)
    {
        if (lits.size() <= 6) {
            for (std::size_t i = 0; i < lits.size(); ++i)
                for (std::size_t j = i + 1; j < lits.size(); ++j)
                    clause({ -lits[i], -lits[j] });
            return;
        }
        atMost(lits, 1);
    }
    // Sinz's sequential counter: at most `k` of `lits`.
    void atMost(const std::vector<int>& lits, int k)
    {
        const int n = int(lits.size());
        if (n <= k)
            return;
        std::vector<std::vector<int>> s(static_cast<std::size_t>(n), std::vector<int>(static_cast<std::size_t>(k)));
        for (auto& row : s)
            for (int& v : row)
                v = fresh();
        clause({ -lits[0], s[0][0] });
        for (int j = 1; j < k; ++j)
            clause({ -s[0][std::size_t(j)] });
        for (int i = 1; i < n; ++i) {
            clause({ -lits[std::size_t(i)], s[std::size_t(i)][0] });
            clause({ -s[std::size_t(i) - 1][0], s[std::size_t(i)][0] });
            for (int j = 1; j < k; ++j) {
                clause({ -lits[std::size_t(i)], -s[std::size_t(i) - 1][std::size_t(j) - 1], s[std::size_t(i)][std::size_t(j)] });
                clause({ -s[std::size_t(i) - 1][std::size_t(j)], s[std::size_t(i)][std::size_t(j)] });
            }
            clause({ -lits[std::size_t(i)], -s[std::size_t(i) - 1][std::size_t(k) - 1] });
        }
    }
};

Prover::Prover(const Problem& problem, const Compiled& c, const StopSignal& signal)
    : m_impl(new Impl(signal))
{
    Impl& m = *m_impl;
    m.solver.connect_terminator(&m.stop);
    // Solved in slices: variable elimination at every call would cost more than the slice itself.
    m.solver.set("elim", 0);
    m.bands = c.bands;
    m.x.assign(std::size_t(c.courses), std::vector<int>(std::size_t(c.bands), 0));
    for (int k = 0; k < c.courses; ++k) {
        std::vector<int> some;
        for (int b = 0; b < c.bands; ++b)
            if (c.allowed[std::size_t(k)] >> b & 1)
                some.push_back(m.x[std::size_t(k)][std::size_t(b)] = m.fresh());
        m.clause(some);
        m.atMostOne(some);
    }
    const auto x = [&](int k, int b) { return m.x[std::size_t(k)][std::size_t(b)]; };
    for (const auto& group : c.groups)
        for (std::size_t i = 1; i < group.size(); ++i)
            for (int b = 0; b < c.bands; ++b) {
                const int a = x(group[0], b), d = x(group[i], b);
                if (a && d) {
                    m.clause({ -a, d });
                    m.clause({ a, -d });
                } else if (a || d) {
                    m.clause({ -(a ? a : d) });
                }
            }
    for (const Compiled::Pair& pair : c.apart)
        for (int b = 0; b < c.bands; ++b)
            if (x(pair.a, b) && x(pair.b, b))
                m.clause({ -x(pair.a, b), -x(pair.b, b) });
    for (const Compiled::Most& most : c.most)
        for (int b = 0; b < c.bands; ++b) {
            std::vector<int> lits;
            for (int k : most.courses)
                if (x(k, b))
                    lits.push_back(x(k, b));
            m.atMost(lits, most.limit);
        }
    // Interchangeable parallel courses: the band of course n+1 is not below that of course n.
    for (int o = 0; o < int(problem.offers.size()); ++o) {
        const int first = problem.firstCourse(o), n = problem.offers[std::size_t(o)].courses;
        bool named = false;
        for (int i = 0; i < n; ++i)
            named |= c.namedCourse[std::size_t(first + i)] != 0;
        if (named)
            continue;
        for (int i = 0; i + 1 < n; ++i)
            for (int b = 0; b < c.bands; ++b) {
                if (!x(first + i + 1, b))
                    continue;
                std::vector<int> lits { -x(first + i + 1, b) };
                for (int a = 0; a <= b; ++a)
                    if (x(first + i, a))
                        lits.push_back(x(first + i, a));
                m.clause(lits);
            }
    }
    // Pupils.
    for (std::size_t p = 0; p + 1 < c.choiceStart.size() && !signal.stopped(); ++p) {
        std::vector<std::vector<int>> inBand(std::size_t(c.bands));
        for (int i = c.choiceStart[p]; i < c.choiceStart[p + 1]; ++i) {
            const std::vector<int>& opts = c.options[std::size_t(i)];
            if (opts.size() == 1) {
                for (int b = 0; b < c.bands; ++b)
                    if (x(opts[0], b))
                        inBand[std::size_t(b)].push_back(x(opts[0], b));
                continue;
            }
            std::vector<int> z;
            for (std::size_t j = 0; j < opts.size(); ++j)
                z.push_back(m.fresh());
            m.clause(z);
            m.atMostOne(z);
            for (int b = 0; b < c.bands; ++b) {
                int u = 0;
                for (std::size_t j = 0; j < opts.size(); ++j)
                    if (x(opts[j], b)) {
                        if (!u)
                            u = m.fresh();
                        m.clause({ -z[j], -x(opts[j], b), u });
                    }
                if (u)
                    inBand[std::size_t(b)].push_back(u);
            }
        }
        for (const auto& lits : inBand)
            m.atMostOne(lits);
    }
}

Prover::~Prover()
{
    delete m_impl;
}

Prover::Answer Prover::solve(int conflicts)
{
    m_impl->solver.limit("conflicts", conflicts);
    const int result = m_impl->solver.solve();
    return result == 10 ? Answer::Feasible : result == 20 ? Answer::Impossible : Answer::Unknown;
}

std::vector<int> Prover::bands() const
{
    std::vector<int> band(m_impl->x.size(), 0);
    for (std::size_t k = 0; k < m_impl->x.size(); ++k)
        for (int b = 0; b < m_impl->bands; ++b)
            if (const int v = m_impl->x[k][std::size_t(b)]; v && m_impl->solver.val(v) > 0)
                band[k] = b;
    return band;
}

bool Prover::available()
{
    return true;
}

} // namespace fw::planning::detail
