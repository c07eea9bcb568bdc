#pragma once
// One "Blocken" of the Kursplanung tab, without a widget: the planner on a worker thread, the mailbox that
// carries its latest state to the window's thread, and the watcher that tells when it has ended.
//
// The planner reports from its own thread; only the latest state counts, so a fast series of better plans
// costs the window one redraw, not one each. Everything this object signals arrives on the thread that owns
// it, in order: any number of improved/progress, then finished exactly once.
#include "planning/planner.h"

#include <QFutureWatcher>
#include <QObject>
#include <memory>

namespace fw::coordinator {

class PlanningRun : public QObject {
    Q_OBJECT
public:
    explicit PlanningRun(QObject* parent = nullptr);
    // Stops a running search and waits for it: the search calls back into this object.
    ~PlanningRun() override;

    // Starts a search of the problem (which must pass validate()); false when one runs already.
    bool start(const planning::CompiledProblem& problem, const planning::Settings& settings);
    // Asks the search to stop; it ends within a step and finished follows.
    void cancel();
    // Stops the search and waits for it without signalling its end: its result no longer matters.
    void abandon();
    bool isRunning() const { return m_running; }
    quint64 seed() const { return m_seed; }

signals:
    // A plan better than every one before it in this run (the first plan included).
    void improved(const fw::planning::Snapshot& snapshot);
    // The figures so far, with no better plan since the last report (time and rounds move on).
    void progress(const fw::planning::Snapshot& snapshot);
    // The search has ended; `final` holds its best plan (empty when it was stopped before the first round
    // ended) and `error` why it failed, "" when it did not.
    void finished(const fw::planning::Snapshot& final, const QString& error);

private:
    struct Mailbox;
    void deliver();
    void ended();

    std::shared_ptr<planning::Planner> m_planner;
    std::shared_ptr<Mailbox> m_mailbox;
    QFutureWatcher<planning::Snapshot> m_watcher;
    bool m_running = false;
    bool m_hasPlan = false;
    planning::Figures m_best;
    quint64 m_seed = 0;
};

} // namespace fw::coordinator
