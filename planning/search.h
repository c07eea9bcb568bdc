#pragma once
// Inside the planner: the rules resolved to course, band and pupil indices, the local search over one
// plan, and the SAT prover. Not part of the library's interface.
#include "planning/assignment.h"
#include "planning/model.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace fw::planning::detail {

constexpr int MaxBands = MostBands;

// When a search stops: cancelled from any thread, or its deadline passed. Every search and the prover ask
// stopped() at each step, so a time limit or a cancel is met within a step without a thread that watches
// the clock. The deadline is set before the searches start and never changes while they run.
struct StopSignal {
    std::atomic<bool> cancel { false };
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

    bool timeUp() const { return std::chrono::steady_clock::now() >= deadline; }
    bool stopped() const { return cancel.load(std::memory_order_relaxed) || timeUp(); }
};

struct Compiled {
    int courses = 0;
    int bands = 0;
    std::vector<int> offerOf; // per course
    std::vector<uint64_t> allowed; // per course: the bands its rules allow
    std::vector<int> group; // per course: its group of courses that share a band ("Kurse in einer Schiene")
    std::vector<std::vector<int>> groups; // the courses of each group
    std::vector<uint64_t> groupAllowed; // per group: the bands every course of it allows
    struct Pair {
        int a, b;
    };
    std::vector<Pair> apart; // courses that must not share a band (rules and teachers)
    struct Most {
        std::vector<int> courses;
        int limit;
    };
    std::vector<Most> most; // at most `limit` of these courses in one band
    std::vector<std::vector<int>> options; // per pupil and choice (flattened, see choiceStart): allowed courses
    std::vector<int> choiceStart; // per pupil: index of its first choice in `options`; one more at the end
    std::vector<std::vector<int>> pupilsOfOffer;
    std::vector<char> namedCourse; // per course: some rule names it, so its offer's courses are not interchangeable
    std::vector<QString> teacher; // per course, "" for none
    std::vector<int> leastSize, mostSize; // per course: its size limits (0: none)
    struct PupilRule {
        int pupil;
        int choice; // index into the pupil's choices
        int course;
        bool in; // "Schüler in Kurs"; else "Schüler nicht in Kurs"
        int rule; // index into Problem::rules
    };
    std::vector<PupilRule> pupilRules; // in the rules' order
};

// The pupils by which a course of `size` misses its limits (0: none): above the largest size, or missing to
// the least size. One pupil more changes it by sizeMissStep.
constexpr int sizeMiss(int size, int least, int most)
{
    return (most > 0 && size > most ? size - most : 0) + (size < least ? least - size : 0);
}
// The change of sizeMiss when a course of `size` takes one pupil more: +1 at or above the largest size, -1
// below the least size, else 0.
constexpr int sizeMissStep(int size, int least, int most)
{
    return (most > 0 && size >= most ? 1 : 0) - (size < least ? 1 : 0);
}

// Every course by its name as rules name it (trimmed, case folded).
QHash<QString, int> courseIndex(const Problem& problem);

// Resolves the rules; false with the German reason when a rule names what is not there or rules contradict.
bool compile(const Problem& problem, Compiled& compiled, QString& error);

// The one evaluator of the rules on bands: how many a band placement breaks, as counted in Figures (a
// course's bands, courses together and apart, the most courses of a subject in a band; not pupils' rules),
// and with `texts` (and the problem, for the courses' names) one German description per fault.
int bandRulesBroken(const Compiled& compiled, const std::vector<int>& bandOfCourse, const Problem* problem = nullptr,
    QStringList* texts = nullptr);

// The objective is Figures with better() (model.h); this is the engine's surrogate of it, kept up to date step
// by step. Its first three places are the objective's own (rules broken, pupils beyond the size limits,
// choices left out), so on them the two orders agree exactly; the last is the objective's too (courses of one
// offer in one band). Only the differences are stood in for, by the sum of squared course sizes: moving a
// pupil to a parallel course smaller by 2 or more lowers it and never widens a difference, but across offers
// the two can disagree. So the engine keeps its best plan by Cost, and the planner measures each engine's
// best and keeps the better one by Figures (planner.cpp); guide() below weighs Cost into one number and only
// decides whether a worse step is taken, never which plan is kept.
struct Cost {
    long long rules = 0;
    long long sizes = 0; // Figures::sizeExcess
    long long unplaced = 0;
    long long squares = 0;
    long long sameBand = 0;
    auto operator<=>(const Cost&) const = default;
};

// The search's random picks, all from one seeded generator, so that a seed gives one plan on every platform
// (the standard's distributions differ between libraries; a plain remainder does not).
class Random {
public:
    explicit Random(uint64_t seed)
        : m_engine(seed)
    {
    }
    // 0 .. n - 1, for n > 0.
    uint64_t below(uint64_t n) { return m_engine() % n; }
    std::size_t index(std::size_t size) { return std::size_t(below(size)); }
    // True in `share` of 100 cases.
    bool percent(int share) { return int(below(100)) < share; }
    bool coin() { return below(2) == 0; }
    // One of the bands set in `mask` (not 0), each alike.
    int bandIn(uint64_t mask)
    {
        int pick = int(below(uint64_t(std::popcount(mask))));
        for (int b = 0;; ++b)
            if ((mask >> b & 1) && pick-- == 0)
                return b;
    }

private:
    std::mt19937_64 m_engine;
};

// One local search over a plan: the bands of the course groups, each pupil placed into his own courses by a
// matching (quick: augmenting paths that prefer smaller courses; exact: a minimum-cost assignment), late
// acceptance of worse steps.
class Engine {
public:
    Engine(const Problem& problem, const Compiled& compiled, uint64_t seed);
    // Steps, placing every pupil afresh and polishing stop early (pupils left unplaced, a plan still) once
    // `stop` says so: on a large year placing or polishing takes seconds, and the time limit covers them.
    // Without it the engine runs every step it is given.
    void stopOn(const StopSignal& stop) { m_stop = &stop; }
    // Starts from these bands (courses of a group must share one); pupils placed afresh.
    void start(const std::vector<int>& bandOfCourse);
    // A random start within the rules' bands.
    void startRandom();
    // Runs `steps` steps, or fewer when stopped.
    void run(long long steps);
    // Pupils only: moves pupils between parallel courses until no single pupil's move helps.
    void polish();
    // Goes back to the best plan and polishes it; the search goes on from there.
    void polishBest();
    const Cost& cost() const { return m_cost; }
    const Cost& bestCost() const { return m_bestCost; }
    Plan bestPlan() const { return m_best; }
    Plan currentPlan() const;
    long long stepsDone() const { return m_steps; }

private:
    struct Saved {
        int pupil;
        std::vector<int> courses;
    };
    void clearPlacement(); // every choice unplaced, every course empty
    void placeAll();
    void placePupil(int pupil, int forbiddenCourse = -1, bool exact = true);
    void unplacePupil(int pupil);
    void setPupil(int pupil, const std::vector<int>& courses);
    // One choice (flattened index) into a course, or out of its course, with the cost kept up to date.
    void enter(int pupil, int choice, int course);
    void leave(int pupil, int choice);
    bool hasRoom(int course) const; // below its Höchstens, or without one
    bool makeRoom(int course, int except);
    bool placeByChain(int pupil, int choice);
    void chainAll();
    int sameBandPairs() const;
    void refreshCost();
    bool tryBandStep();
    bool tryPupilStep();
    int unevenCourse(int offer) const;
    bool tryEvenStep();
    void accept(const Cost& before, const std::vector<Saved>& saved, const std::vector<std::pair<int, int>>& groupBands);
    void keepBest();
    // Debug builds: the incremental cost recomputed from the plan after every step, to catch a drift.
    void checkCost() const;
    long long guide(const Cost& cost) const;
    void perturb();

    bool stopped() const { return m_stop && m_stop->stopped(); }

    const Problem& m_problem;
    const Compiled& m_c;
    const StopSignal* m_stop = nullptr;
    Random m_random;
    std::vector<int> m_band; // per course
    std::vector<int> m_size; // per course
    std::vector<int> m_assign; // per choice (flattened): course or -1
    std::vector<uint64_t> m_used; // per pupil: the bands his courses take
    std::vector<int> m_order; // per pupil: his choices, fewest options first (flattened like m_assign)
    // Per pupil the number of the band step that last took him up, so a step re-places each pupil once. A
    // member, not a thread_local: an engine's steps run on the planner's worker thread or on the calling
    // one, a thread_local would tie the stamps to a thread instead of to the search, and MinGW's clean-up of
    // a thread_local with a destructor at a thread's end has crashed programs under Wine.
    std::vector<int> m_stamp;
    int m_step = 0;
    Cost m_cost;
    Cost m_bestCost;
    Plan m_best;
    std::vector<Cost> m_history; // late acceptance
    long long m_steps = 0;
    long long m_sinceBest = 0;
    // scratch for placeByChain: per course the course, pupil and choice it was reached from
    struct Link {
        int from = -1, pupil = -1, choice = -1;
    };
    std::vector<Link> m_link;
    std::vector<int> m_queue;
    // scratch for tryEvenStep
    std::vector<int> m_uneven, m_candidates;
    // scratch for placePupil
    std::vector<int> m_placement, m_pick, m_pickBand;
    Matching m_matching;
    std::vector<long long> m_rest;
};

// "Every choice placed under every rule with these bands" as a SAT model, solved in slices of conflicts.
class Prover {
public:
    enum class Answer { Feasible, Impossible, Unknown };
    // solve() gives up within a conflict, answering Unknown, once `stop` says so.
    Prover(const Problem& problem, const Compiled& compiled, const StopSignal& stop);
    ~Prover();
    Answer solve(int conflicts); // goes on where the last call stopped
    std::vector<int> bands() const; // the band of each course, after Feasible
    static bool available();

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace fw::planning::detail
