/*
 * Runs one planner search on a pool thread and passes its reports to the thread that owns the
 * object. start gives the worker its own shared pointers to a new planner and mailbox; the worker
 * overwrites the latest snapshot there, and deliver, queued to the owner, turns it into improved
 * or progress. The future watcher leads to ended, which releases both and signals finished.
 * abandon waits for the worker instead and leaves m_running false, so that calls still queued
 * return at once.
 */
#include "coordinator/PlanningRun.h"

#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <mutex>
#include <optional>

namespace fw::coordinator {

using planning::Snapshot;

// Between the search's thread and the window: the latest state the planner reported, and whether the
// window has been told of it yet.
struct PlanningRun::Mailbox {
    std::mutex mutex;
    std::optional<Snapshot> latest;
    std::atomic<bool> posted { false };
    QString error; // set when the search failed
};

PlanningRun::PlanningRun(QObject* parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<Snapshot>::finished, this, &PlanningRun::ended);
}

PlanningRun::~PlanningRun()
{
    abandon();
}

bool PlanningRun::start(const planning::CompiledProblem& problem, const planning::Settings& settings)
{
    if (m_running)
        return false;
    m_planner = std::make_shared<planning::Planner>(problem, settings);
    m_mailbox = std::make_shared<Mailbox>();
    m_running = true;
    m_hasPlan = false;
    m_best = {};
    m_seed = settings.seed;

    auto planner = m_planner;
    auto mailbox = m_mailbox;
    m_watcher.setFuture(QtConcurrent::run([this, planner, mailbox] {
        try {
            return planner->run([this, mailbox](const Snapshot& snapshot) {
                {
                    const std::lock_guard lock(mailbox->mutex);
                    mailbox->latest = snapshot;
                }
                // Only the report that turns posted from false to true queues a call, so ten
                // reports before the window gets round to them cost one deliver.
                if (!mailbox->posted.exchange(true))
                    QMetaObject::invokeMethod(this, &PlanningRun::deliver, Qt::QueuedConnection);
            });
        } catch (const std::exception& error) {
            const std::lock_guard lock(mailbox->mutex);
            mailbox->error = QString::fromUtf8(error.what());
        }
        Snapshot failed;
        failed.finished = true;
        return failed;
    }));
    return true;
}

void PlanningRun::cancel()
{
    if (m_planner)
        m_planner->cancel();
}

void PlanningRun::abandon()
{
    if (!m_running)
        return;
    m_planner->cancel();
    m_watcher.waitForFinished();
    m_running = false;
    m_planner.reset();
    m_mailbox.reset();
}

void PlanningRun::deliver()
{
    if (!m_running || !m_mailbox)
        return;
    std::optional<Snapshot> latest;
    {
        const std::lock_guard lock(m_mailbox->mutex);
        latest.swap(m_mailbox->latest);
        m_mailbox->posted = false;
    }
    // Empty when a report was stored before the swap above but queued its call after posted was
    // cleared: the earlier deliver has already taken it.
    if (!latest)
        return;
    if (!latest->plan.empty() && (!m_hasPlan || planning::better(latest->figures, m_best))) {
        m_hasPlan = true;
        m_best = latest->figures;
        emit improved(*latest);
    } else {
        emit progress(*latest);
    }
}

void PlanningRun::ended()
{
    if (!m_running)
        return;
    const Snapshot final = m_watcher.result();
    QString error;
    {
        const std::lock_guard lock(m_mailbox->mutex);
        error = m_mailbox->error;
    }
    m_running = false;
    m_planner.reset();
    m_mailbox.reset();
    emit finished(final, error);
}

} // namespace fw::coordinator
