#include "planning/planner.h"

#include "planning/search.h"

#include <QElapsedTimer>
#include <bit>
#include <chrono>
#include <thread>

namespace fw::planning {

using namespace detail;

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Optimal:
        return QStringLiteral("optimal");
    case Verdict::Unsolvable:
        return QStringLiteral("unlösbar");
    case Verdict::Open:
        break;
    }
    return QStringLiteral("offen");
}

namespace {
    // Steps of one search per round, and the solver's conflicts per round: a round takes a few tenths of a
    // second on a school year, so a time limit or the window's progress is met closely.
    constexpr long long StepsPerRound = 1500;
    constexpr int ConflictsPerRound = 3000;
    constexpr long long ConflictCap = 3000000; // the solver gives up proving after this many
    constexpr long long RoundsBetweenExchange = 20;

    // The solver's model grows with every pupil's choices times their courses' bands; past this many
    // clauses (some hundred megabytes in the solver) no proof is tried and the search alone works.
    constexpr long long ProverClauseCap = 2000000;

    // About how many clauses the solver's model of the problem takes: a course's bands, and per choice
    // with several courses its courses times their bands and a band per pupil each.
    long long proverClauses(const Compiled& c)
    {
        long long clauses = 0;
        for (uint64_t allowed : c.allowed)
            clauses += 2LL * std::popcount(allowed);
        for (const std::vector<int>& options : c.options)
            if (options.size() > 1)
                clauses += (long long)options.size() * (c.bands + 3);
        // Pairs apart (a teacher's courses pairwise) a clause per band; a limit per band a counter.
        clauses += (long long)c.apart.size() * c.bands;
        for (const Compiled::Most& most : c.most)
            clauses += 2LL * (long long)most.courses.size() * std::min<long long>(most.limit + 1, (long long)most.courses.size()) * c.bands;
        clauses += 3LL * c.bands * (long long)c.options.size();
        return clauses;
    }

    // Two well-mixed seeds from the one the user gives (splitmix64).
    uint64_t mix(uint64_t x)
    {
        x += 0x9E3779B97F4A7C15ULL;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        return x ^ (x >> 31);
    }
} // namespace

struct Planner::State {
    CompiledProblem model;
    Settings settings;
    std::atomic<bool> cancel { false };
    mutable std::mutex mutex;
    Snapshot snapshot;
};

Planner::Planner(CompiledProblem problem, Settings settings)
    : m_state(std::make_unique<State>())
{
    m_state->model = std::move(problem);
    m_state->settings = settings;
}

Planner::~Planner() = default;

const Problem& Planner::problem() const
{
    return m_state->model.problem();
}

void Planner::cancel()
{
    m_state->cancel = true;
}

Snapshot Planner::snapshot() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->snapshot;
}

Snapshot Planner::run(const std::function<void(const Snapshot&)>& improved)
{
    State& s = *m_state;
    const Problem& problem = s.model.problem();
    const Compiled& compiled = s.model.compiled();
    QElapsedTimer timer;
    timer.start();

    // Steps, the first placement, polishing and the solver stop within a step when cancelled or when the
    // time is up; the time counts from here, the model's building included. Rounds that end by their
    // budget alone keep the result independent of timing.
    std::atomic<bool> stop { false };
    std::atomic<bool> running { true };
    std::thread watchdog([&] {
        while (running && !stop) {
            if (s.cancel || timer.elapsed() >= qint64(s.settings.seconds * 1000))
                stop = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    struct Join {
        std::atomic<bool>& running;
        std::thread& thread;
        ~Join()
        {
            running = false;
            thread.join();
        }
    } join { running, watchdog };

    Snapshot snap;
    snap.bounds = computeBounds(s.model);
    if (!s.model.valid()) {
        snap.verdict = Verdict::Unsolvable;
        snap.reason = s.model.error();
        snap.finished = true;
        std::lock_guard lock(s.mutex);
        s.snapshot = snap;
        return snap;
    }
    if (snap.bounds.unsolvable) {
        snap.verdict = Verdict::Unsolvable;
        snap.reason = snap.bounds.unsolvableReason;
    }
    const auto publish = [&] {
        std::lock_guard lock(s.mutex);
        s.snapshot = snap;
    };
    publish();

    const int threads = std::clamp(s.settings.threads, 1, 2);
    Engine first(problem, compiled, mix(s.settings.seed * 2 + 1));
    Engine second(problem, compiled, mix(s.settings.seed * 2 + 2));
    first.stopOn(stop);
    second.stopOn(stop);
    first.startRandom();
    std::unique_ptr<Prover> prover;
    if (s.settings.prove && !stop && Prover::available() && !snap.bounds.unsolvable && proverClauses(compiled) <= ProverClauseCap)
        prover = std::make_unique<Prover>(problem, compiled, stop);
    bool secondStarted = false;
    long long conflicts = 0;
    qint64 lastReport = -1;
    Figures firstFigures, secondFigures;

    const auto consider = [&](const Plan& plan, Figures& figures) {
        figures = measure(s.model, plan);
        if (snap.plan.empty() || better(figures, snap.figures)) {
            if (snap.plan.empty())
                snap.secondsToFirstPlan = timer.elapsed() / 1000.0;
            snap.plan = plan;
            snap.figures = figures;
            return true;
        }
        return false;
    };

    // A new best band plan that places every choice is polished at once: its pupils moved between parallel
    // courses until the sizes are as even as single moves make them. Between rounds only, so deterministic.
    Cost firstPolished, secondPolished;
    const auto polishNew = [&](Engine& engine, Cost& polished) {
        const Cost& best = engine.bestCost();
        if (best.rules == 0 && best.unplaced == 0 && best != polished) {
            engine.polishBest();
            polished = engine.bestCost();
        }
    };
    // The search's first plan is shown at once, and each round's plan of the first search as soon as it
    // is there, without waiting for the solver's slice: a preview that depends on the seed alone, taken in
    // the same order as between rounds, so the final result does not change.
    // The time searched, and when every choice was first placed.
    const auto noteTime = [&] {
        snap.seconds = timer.elapsed() / 1000.0;
        if (snap.figures.unplaced == 0 && snap.figures.rulesBroken == 0 && snap.secondsToAllPlaced < 0)
            snap.secondsToAllPlaced = snap.seconds;
        if (snap.figures.rulesBroken == 0 && snap.figures.sizeExcess <= snap.bounds.sizeExcess
            && snap.figures.unplaced <= snap.bounds.unplaced && snap.figures.largestDifference() <= snap.bounds.largestDifference()
            && snap.secondsToBound < 0)
            snap.secondsToBound = snap.seconds;
    };
    const auto preview = [&](bool gained) {
        if (!gained || !improved)
            return;
        noteTime();
        publish();
        lastReport = timer.elapsed();
        improved(snap);
    };
    preview(consider(first.bestPlan(), firstFigures));

    while (!s.cancel) {
        Prover::Answer answer = Prover::Answer::Unknown;
        const auto secondWork = [&] {
            if (prover)
                answer = prover->solve(ConflictsPerRound);
            else if (secondStarted)
                second.run(StepsPerRound, stop);
        };
        const auto firstWork = [&] {
            first.run(StepsPerRound, stop);
            if (!stop)
                polishNew(first, firstPolished);
            preview(consider(first.bestPlan(), firstFigures));
        };
        if (threads == 2 && (prover || secondStarted)) {
            std::thread worker(secondWork);
            firstWork();
            worker.join();
        } else {
            firstWork();
            secondWork();
        }
        ++snap.rounds;
        if (s.cancel)
            break;

        bool gained = false; // the first search's gain was shown as soon as it was there
        if (secondStarted) {
            if (!stop)
                polishNew(second, secondPolished);
            gained |= consider(second.bestPlan(), secondFigures);
        }
        const bool allPlaced = snap.figures.unplaced == 0 && snap.figures.rulesBroken == 0 && snap.figures.sizeExcess == 0;
        if (prover) {
            conflicts += ConflictsPerRound;
            if (answer == Prover::Answer::Impossible) {
                snap.verdict = Verdict::Unsolvable;
                snap.reason = QStringLiteral("Beweis des Lösers: Mit %1 Schienen lässt sich nicht jede Wahl unter "
                                             "allen Regeln setzen.")
                                  .arg(problem.bands);
            }
            if (answer == Prover::Answer::Feasible) {
                second.start(prover->bands());
                gained |= consider(second.bestPlan(), secondFigures);
            }
            if (answer != Prover::Answer::Unknown || allPlaced || conflicts >= ConflictCap) {
                prover.reset();
                if (answer != Prover::Answer::Feasible)
                    second.startRandom();
                secondStarted = true;
            }
        } else if (!secondStarted) {
            second.startRandom();
            secondStarted = true;
        }
        // Now and then the search that lags takes the other's best plan as its start.
        if (secondStarted && snap.rounds % RoundsBetweenExchange == 0) {
            Figures a = measure(s.model, first.bestPlan()), b = measure(s.model, second.bestPlan());
            if (fw::planning::better(a, b))
                second.start(first.bestPlan().bandOfCourse);
            else if (fw::planning::better(b, a))
                first.start(second.bestPlan().bandOfCourse);
        }
        noteTime();
        if (snap.verdict != Verdict::Unsolvable && meetsBounds(snap.figures, snap.bounds))
            snap.verdict = Verdict::Optimal;
        const bool done = snap.verdict == Verdict::Optimal || snap.seconds >= s.settings.seconds;
        if (done)
            snap.finished = true;
        publish();
        if (improved && (gained || done || timer.elapsed() - lastReport >= 1000)) {
            lastReport = timer.elapsed();
            improved(snap);
        }
        if (done)
            break;
    }
    if (!snap.finished) { // cancelled
        if (snap.plan.empty())
            consider(first.bestPlan(), firstFigures);
        snap.seconds = timer.elapsed() / 1000.0;
        snap.finished = true;
        publish();
        if (improved)
            improved(snap);
    }
    return snap;
}

} // namespace fw::planning
