#pragma once
// The planner: searches for the best plan of a Problem in the background and can be stopped at once.
//
// Two searches run side by side, each over the band of every course (moves, swaps, restarts) with the
// pupils placed into their courses by a matching per pupil and moved between parallel courses to even the
// sizes. They run in rounds of a fixed number of steps and are compared only between rounds, so the plan
// after round k depends on the seed and k alone, never on timing nor on the number of threads: a run that
// ends because its plan meets the bounds, is proven impossible or has done its rounds gives the same plan
// for the same seed; a run stopped by its time limit or by cancel() gives the best plan of the rounds it
// finished and of the part of the last one it did. A SAT solver (where the build has one) tries to prove
// within a cap that no plan with these bands places every choice under every rule; until it answers or
// gives up it takes the second search's place.
//
// With two threads the second search's (or the solver's) part of every round runs on one worker thread,
// made when run() starts and joined before it returns; with one thread both parts run in turn on the
// calling thread. Each step of a search and of the solver asks whether the time is up or cancel() was
// called, so either stops the search within a step.
#include "planning/model.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace fw::planning {

enum class Verdict {
    Open, // "offen": the best plan found, not shown to be the best possible
    Optimal, // "optimal": the plan meets the bounds
    Unsolvable, // "unlösbar": no plan places every choice under every rule (the reason says why)
};
QString verdictText(Verdict verdict); // "offen", "optimal", "unlösbar"

struct Settings {
    double seconds = 60; // the longest the search runs
    quint64 seed = 1; // "--startwert"
    int threads = 2; // searches side by side, 1 or 2
    bool prove = true; // let the solver try to prove impossibility
    long long rounds = 0; // the search ends after this many rounds (0: no limit), for a fixed amount of work
};

// The state of a search: the best plan so far and what is known about it.
struct Snapshot {
    Plan plan; // empty until the first round ends
    Figures figures;
    Bounds bounds;
    Verdict verdict = Verdict::Open;
    QString reason; // German: why "unlösbar" (the pupil, the group of courses, or the solver's proof)
    double seconds = 0; // wall time searched
    double secondsToFirstPlan = -1; // when the first plan was there to be shown; -1: none yet
    double secondsToAllPlaced = -1; // when the first plan that placed every choice was found; -1: none yet
    double secondsToBound = -1; // when the largest Kursdifferenz of such a plan first met its bound; -1: not yet
    long long rounds = 0;
    bool finished = false; // the search has ended (bounds met, time up, rounds done, cancelled)
};

class Planner {
public:
    // A problem that cannot be planned ends at once as "unlösbar" with its reason.
    Planner(CompiledProblem problem, Settings settings);
    ~Planner();
    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;

    // Searches until the plan meets the bounds, the time is up, the rounds are done or cancel() is called,
    // and returns the final state. `improved` is called (on the calling thread, between rounds) with each better plan and
    // at least once a second with the figures so far.
    Snapshot run(const std::function<void(const Snapshot&)>& improved = {});

    // From any thread: stops the search within a step; run() then returns the best plan so far.
    void cancel();
    // From any thread: a copy of the best state so far.
    Snapshot snapshot() const;

    const Problem& problem() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace fw::planning
