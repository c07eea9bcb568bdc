#pragma once
// The tab "Kursplanung" of the coordinator's window: the course plan, the bands and the rules of a year,
// "Blocken" in the background with the best plan so far and its figures shown live, the band plan whose
// courses can be dragged to other bands or pinned to theirs, the Nichtwahlen, the variants of every search to
// compare and choose from, the Kursplan file and the exports of the plan.
//
// The tab owns its Problem, the plan shown and the variants. Every change of the problem or the plan goes on
// the tab's undo stack as the whole state before and after it, so that one kind of command undoes every
// kind of change. The search (PlanningRun) works on its own copy of the problem; while it runs, everything
// that would change the problem or the plan is locked.
#include "coordinator/PlanningRun.h"
#include "evaluation/collection.h"
#include "planning/kursplan.h"

#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QDialog;
class QSortFilterProxyModel;
class QStringListModel;
class QUndoStack;
namespace Ui {
class PlanningTab;
}

namespace fw::coordinator {

class BandPlanModel;
class CoursePlanModel;
class RulesModel;
class UnplacedModel;
class VariantsModel;

class PlanningTab : public QWidget {
    Q_OBJECT
public:
    explicit PlanningTab(QWidget* parent = nullptr);
    ~PlanningTab() override;

    // The choices of the collection's counted pupils, with courses proposed from the largest size set in
    // the tab; the rules, the variants and any plan of an earlier year are dropped. `source` names the file
    // in the exports. Does not ask: the caller asks first (mayDiscardChanges).
    void setCollection(const evaluation::Collection& collection, const QString& source);
    // Any year's problem (a CSV of choices, a test); `plan` may be empty.
    void setProblem(planning::Problem problem, const QString& source, planning::Plan plan = {},
        std::vector<planning::Variant> variants = {});

    const planning::Problem& problem() const { return m_problem; }
    // The plan shown with its figures, bounds and verdict; the plan is empty before the first "Blocken".
    const planning::Snapshot& result() const { return m_result; }
    const std::vector<planning::Variant>& variants() const { return m_variants; }
    bool isRunning() const;
    QUndoStack* undoStack() const { return m_undo; }
    // "Rückgängig: …" and "Wiederholen: …" with Ctrl+Z and Ctrl+Y, for the window's menu.
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }
    // True when the problem, the plan or the variants changed since the year was loaded or saved.
    bool hasUnsavedChanges() const;
    // Asks "Änderungen speichern?" when there is unsaved work: true when it may go (saved or dropped),
    // false when the coordinator cancelled.
    bool mayDiscardChanges();

    // What the buttons do, without the dialogs. A German reason, or "" when it worked.
    QString startBlocking();
    void stopBlocking();
    // Puts a course into another band (counted from 0) and places the pupils afresh; false when there is no
    // plan, the search runs or the band is not one.
    bool moveCourse(int course, int band);
    // Pins a course to the band it has in the plan shown (a rule "Kurs in Schiene"), or releases it.
    bool pinCourse(int course, bool pinned);
    bool isPinned(int course) const;
    // Puts one pupil's choice into another course of the same subject and Kursart (or, for a Nichtwahl, into
    // a course in a band he has free); false when the course is not one he can take there.
    bool movePupil(int pupil, int choice, int course);
    // Pins a pupil to the course his choice has in the plan shown (a rule "Schüler in Kurs"), or releases it.
    bool pinPupil(int pupil, int choice, bool pinned);
    // The pupil view: his course in each band, his Nichtwahlen with their reason, moves and pins.
    void showPupil(int pupil);
    // Shows a kept variant in the band plan (an undoable change of the plan).
    bool chooseVariant(int index);
    // The comparison of two variants in a window of its own.
    void compareVariants(int first, int second);
    QString saveKursplanTo(const QString& path);
    QString openKursplanFrom(const QString& path);
    QString readChoicesFrom(const QString& path);
    // The course plan (KURSE.csv) or further rules (REGELN.csv) for the choices loaded, as one undoable change.
    QString readCoursesFrom(const QString& path);
    QString readRulesFrom(const QString& path);
    QString exportCsvTo(const QString& folder) const;
    // Empty when written whole; else why it was not written, or what the written workbook had to leave out.
    QString exportXlsxTo(const QString& path) const;
    QString exportPdfTo(const QString& path) const;
    // The files for the timetable program (planning/untis.h) into `folder`.
    QString exportUntisTo(const QString& folder) const;

    // The dialogs, replaceable so that tests answer them without blocking.
    enum class PathKind { OpenFile, SaveFile, Folder };
    struct PathRequest {
        PathKind kind;
        QString title;
        QString suggested; // a folder, or a file name within the start folder
        QString filter;
    };
    struct Dialogs {
        std::function<QMessageBox::StandardButton(QWidget* parent, const QString& question)> askSave;
        std::function<QString(QWidget* parent, const PathRequest& request)> choosePath; // "" when cancelled
        std::function<void(QWidget* parent, const QString& text)> warn;
    };
    void setDialogs(Dialogs dialogs);

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The plan shown, its figures or the problem changed (a better plan, a moved course, an edit).
    void resultChanged();
    void runningChanged(bool running);
    void unsavedChanged(bool unsaved);

private:
    struct State {
        planning::Problem problem;
        planning::Plan plan;
    };
    class StateCommand;

    State currentState() const;
    void restoreState(const State& state);
    // Puts the change just made (from the last recorded state to now) on the undo stack.
    void recordChange(const QString& text);
    void showProblem();
    void fitCoursePlan();
    void showResult();
    void showVariants();
    void updateControls();
    // After a change of the problem or the plan: the tables, completions and figures follow. The course
    // plan is reloaded unless the change was made in it (which keeps the coordinator's place and editor).
    void problemEdited(bool planVoid, bool reloadCourses = true);
    void remeasure();
    // Why the problem cannot be planned as it stands, "" when it can (and while no year is read).
    QString problemError() const;
    void runImproved(const planning::Snapshot& snapshot);
    void runProgress(const planning::Snapshot& snapshot);
    void runFinished(const planning::Snapshot& final, const QString& error);
    void keepVariant(const QString& name, const planning::Plan& plan, quint64 seed);
    void showPupilsOfCourse(const QModelIndex& index);
    void bandPlanMenu(const QPoint& position);
    void fillPupilView(QDialog* dialog, int pupil);
    void ruleKindChanged();
    void addRule();
    void removeRules();
    void updateCompleters();
    void tell(const QString& text);
    void confirm(const QString& text);
    // Asks for a path, remembers it and runs the action; tells the coordinator the outcome.
    void fileAction(const PathRequest& request, const std::function<QString(const QString&)>& action,
        const QString& done);
    QString startFolder() const;
    QString readIntoProblem(const QString& path,
        const std::function<bool(const QByteArray&, const QString&, planning::Problem&, QString&)>& reader,
        planning::Problem& problem) const;

    std::unique_ptr<Ui::PlanningTab> m_ui;
    planning::Problem m_problem;
    // m_problem with its rules resolved, made anew by showProblem() after every change of m_problem; what
    // measures, bounds, places or exports reads this one.
    planning::CompiledProblem m_model;
    planning::Snapshot m_result;
    std::vector<planning::Variant> m_variants;
    State m_recorded; // the state the undo stack's top command leads to
    QString m_source;
    QString m_lastPath; // the last file or folder the user chose
    quint64 m_seed = 1; // of the search that made the plan shown
    bool m_variantsSaved = true; // no variant was added since the year was loaded or saved
    int m_runs = 0; // "Blocken" so far for this year, to name the variants
    bool m_fitPending = true; // the course plan's width is fitted when the tab shows
    bool m_completed = false; // a suggestion was just taken with Enter
    Dialogs m_dialogs;

    QUndoStack* m_undo;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    PlanningRun* m_run;
    CoursePlanModel* m_courses;
    RulesModel* m_rules;
    BandPlanModel* m_bandPlan;
    UnplacedModel* m_unplaced;
    VariantsModel* m_variantsModel;
    QSortFilterProxyModel* m_coursesSorted;
    QSortFilterProxyModel* m_unplacedSorted;
    QStringListModel* m_completionA;
    QStringListModel* m_completionB;
};

} // namespace fw::coordinator
