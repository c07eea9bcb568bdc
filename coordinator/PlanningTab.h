#pragma once
// The tab "Kursplanung" of the coordinator's window: the course plan, the bands and the rules of a year,
// "Blocken" in the background with the best plan so far and its figures shown live, the band plan whose
// courses can be dragged to other bands, the Nichtwahlen, the Kursplan file and the exports of the plan.
//
// The tab owns its Problem and the plan shown. The planner runs on a worker thread with its own copy of
// the problem; while it runs, everything that would change the problem or the plan is locked.
#include "evaluation/collection.h"
#include "planning/planner.h"

#include <QFutureWatcher>
#include <QWidget>
#include <memory>

class QSortFilterProxyModel;
class QStringListModel;
namespace Ui {
class PlanningTab;
}

namespace fw::coordinator {

using evaluation::Collection;

class BandPlanModel;
class CoursePlanModel;
class RulesModel;
class UnplacedModel;

class PlanningTab : public QWidget {
    Q_OBJECT
public:
    explicit PlanningTab(QWidget* parent = nullptr);
    // Stops a running search and waits for it.
    ~PlanningTab() override;

    // The choices of the collection's counted pupils, with courses proposed from the largest size set in
    // the tab; the rules and any plan of an earlier year are dropped. `source` names the file in the exports.
    void setCollection(const Collection& collection, const QString& source);
    // Any year's problem (a CSV of choices, a test); `plan` may be empty.
    void setProblem(planning::Problem problem, const QString& source, planning::Plan plan = {});

    const planning::Problem& problem() const { return m_problem; }
    // The plan shown with its figures, bounds and verdict; the plan is empty before the first "Blocken".
    const planning::Snapshot& result() const { return m_result; }
    bool isRunning() const;

    // What the buttons do, without the dialogs. A German reason, or "" when it worked.
    QString startBlocking();
    void stopBlocking();
    // Puts a course into another band (counted from 0) and places the pupils afresh; false when there is no
    // plan, the search runs or the band is not one.
    bool moveCourse(int course, int band);
    QString saveKursplanTo(const QString& path) const;
    QString openKursplanFrom(const QString& path);
    QString readChoicesFrom(const QString& path);
    QString exportCsvTo(const QString& folder) const;
    // Empty when written whole; else why it was not written, or what the written workbook had to leave out.
    QString exportXlsxTo(const QString& path) const;
    QString exportPdfTo(const QString& path) const;
    // The files for the timetable program (planning/untis.h) into `folder`.
    QString exportUntisTo(const QString& folder) const;

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The plan shown, its figures or the problem changed (a better plan, a moved course, an edit).
    void resultChanged();
    void runningChanged(bool running);

private:
    struct Mailbox;

    void showProblem();
    void fitCoursePlan();
    void showResult();
    void showFigures();
    void updateControls();
    void problemEdited(bool planVoid);
    void remeasure();
    void takeSnapshot();
    void blockingFinished();
    void showPupilsOfCourse(const QModelIndex& index);
    void ruleKindChanged();
    void addRule();
    void removeRules();
    void updateCompleters();
    void tell(const QString& text);
    // Runs a file dialog and the action; tells the user the outcome.
    void saveClicked();
    void openClicked();
    void choicesClicked();
    void csvClicked();
    void xlsxClicked();
    void pdfClicked();
    void untisClicked();
    QString startFolder() const;

    std::unique_ptr<Ui::PlanningTab> m_ui;
    planning::Problem m_problem;
    planning::Snapshot m_result;
    QString m_problemError; // why the problem cannot be planned as it stands, "" when it can
    QString m_source;
    QString m_lastPath; // the last file or folder the user chose
    quint64 m_seed = 1; // of the search that made the plan shown
    bool m_running = false;
    bool m_fitPending = true; // the course plan's width is fitted when the tab shows

    CoursePlanModel* m_courses;
    RulesModel* m_rules;
    BandPlanModel* m_bandPlan;
    UnplacedModel* m_unplaced;
    QSortFilterProxyModel* m_coursesSorted;
    QSortFilterProxyModel* m_unplacedSorted;
    QStringListModel* m_completionA;
    QStringListModel* m_completionB;

    std::shared_ptr<planning::Planner> m_planner;
    std::shared_ptr<Mailbox> m_mailbox;
    QFutureWatcher<planning::Snapshot> m_watcher;
};

} // namespace fw::coordinator
