#include "planning/planner.h"

#include "planning/search.h"

#include <bit>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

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

    // The moment `seconds` after `start`; a limit beyond the clock's range never ends the search.
    std::chrono::steady_clock::time_point deadlineAfter(std::chrono::steady_clock::time_point start, double seconds)
    {
        using Clock = std::chrono::steady_clock;
        if (!(seconds > 0))
            return start;
        if (seconds >= std::chrono::duration<double>(Clock::time_point::max() - start).count() / 2)
            return Clock::time_point::max();
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    // One thread that does the same piece of work each time it is handed a round, until it is destroyed.
    // The work may touch only what outlives the worker: the destructor lets a round under way end (the
    // searches stop within a step when told) and joins, also while an exception unwinds the caller.
    class RoundWorker {
    public:
        explicit RoundWorker(std::function<void()> work)
            : m_work(std::move(work))
            , m_thread([this] { loop(); })
        {
        }
        ~RoundWorker()
        {
            {
                std::lock_guard lock(m_mutex);
                m_quit = true;
            }
            m_changed.notify_all();
            m_thread.join();
        }
        RoundWorker(const RoundWorker&) = delete;
        RoundWorker& operator=(const RoundWorker&) = delete;

        // Starts a round of the work.
        void begin()
        {
            {
                std::lock_guard lock(m_mutex);
                m_pending = true;
            }
            m_changed.notify_all();
        }
        // Waits until the round is done; an exception of the work comes out here.
        void finish()
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_pending; });
            if (std::exception_ptr error = std::exchange(m_error, nullptr))
                std::rethrow_exception(error);
        }

    private:
        void loop()
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                m_changed.wait(lock, [this] { return m_pending || m_quit; });
                if (m_quit)
                    return;
                lock.unlock();
                std::exception_ptr error;
                try {
                    m_work();
                } catch (...) {
                    error = std::current_exception();
                }
                lock.lock();
                m_error = error;
                m_pending = false;
                m_changed.notify_all();
            }
        }

        const std::function<void()> m_work;
        std::mutex m_mutex;
        std::condition_variable m_changed;
        bool m_pending = false; // a round handed over and not yet done
        bool m_quit = false;
        std::exception_ptr m_error;
        std::thread m_thread; // last: starts once the members above are there
    };
} // namespace

struct Planner::State {
    CompiledProblem model;
    Settings settings;
    StopSignal stop; // cancel() sets its flag from any thread; run() sets its deadline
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
    m_state->stop.cancel = true;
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
    // The time counts from here, the model's building included. Steps, the first placement, polishing and
    // the solver stop within a step when cancelled or when the time is up; rounds that end by their budget
    // alone keep the result independent of timing.
    const auto started = std::chrono::steady_clock::now();
    StopSignal& stop = s.stop;
    stop.deadline = deadlineAfter(started, s.settings.seconds);
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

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
    if (s.settings.prove && !stop.stopped() && Prover::available() && !snap.bounds.unsolvable && proverClauses(compiled) <= ProverClauseCap)
        prover = std::make_unique<Prover>(problem, compiled, stop);
    bool secondStarted = false;
    long long conflicts = 0;
    double lastReport = 0;
    Figures firstFigures, secondFigures;

    const auto consider = [&](const Plan& plan, Figures& figures) {
        figures = measure(s.model, plan);
        if (snap.plan.empty() || better(figures, snap.figures)) {
            if (snap.plan.empty())
                snap.secondsToFirstPlan = elapsed();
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
        snap.seconds = elapsed();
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
        lastReport = snap.seconds;
        improved(snap);
    };
    preview(consider(first.bestPlan(), firstFigures));

    // A round's two parts. The second touches only the second search, the prover and its answer, which the
    // first part leaves alone; both parts' results are taken up after the round, in one order.
    Prover::Answer answer = Prover::Answer::Unknown;
    const auto secondWork = [&] {
        if (prover)
            answer = prover->solve(ConflictsPerRound);
        else if (secondStarted)
            second.run(StepsPerRound);
    };
    const auto firstWork = [&] {
        first.run(StepsPerRound);
        if (!stop.stopped())
            polishNew(first, firstPolished);
        preview(consider(first.bestPlan(), firstFigures));
    };
    // Declared after everything its work touches, so that on every way out of here, an exception's too,
    // it is joined before any of that goes.
    std::optional<RoundWorker> worker;
    if (threads == 2)
        worker.emplace(secondWork);

    while (!stop.cancel) {
        answer = Prover::Answer::Unknown;
        if (worker && (prover || secondStarted)) {
            worker->begin();
            firstWork();
            worker->finish();
        } else {
            firstWork();
            secondWork();
        }
        ++snap.rounds;
        if (stop.cancel)
            break;

        bool gained = false; // the first search's gain was shown as soon as it was there
        if (secondStarted) {
            if (!stop.stopped())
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
        const bool done = snap.verdict == Verdict::Optimal || stop.timeUp() || (s.settings.rounds > 0 && snap.rounds >= s.settings.rounds);
        if (done)
            snap.finished = true;
        publish();
        if (improved && (gained || done || snap.seconds - lastReport >= 1)) {
            lastReport = snap.seconds;
            improved(snap);
        }
        if (done)
            break;
    }
    if (!snap.finished) { // cancelled
        if (snap.plan.empty())
            consider(first.bestPlan(), firstFigures);
        snap.seconds = elapsed();
        snap.finished = true;
        publish();
        if (improved)
            improved(snap);
    }
    return snap;
}

} // namespace fw::planning
