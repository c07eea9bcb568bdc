/*
 * Holds one planning problem with its plan and variants, shows them in tables and a figures label,
 * and applies the coordinator's edits, searches and file actions. An edit changes m_problem or
 * m_result.plan in place, then calls problemEdited, which compiles the problem anew and redraws,
 * and then recordChange, which puts the state before and after on the undo stack. m_recorded is
 * the state last recorded, from which the next change takes its "before". Edits by hand are
 * refused while a search runs, because its snapshots replace m_result. The figures are derived
 * from problem and plan, so the undo history does not keep them.
 */
#include "coordinator/PlanningTab.h"

#include "coordinator/PlanningFigures.h"
#include "coordinator/PlanningModels.h"
#include "evaluation/export.h"
#include "planning/collection.h"
#include "planning/export.h"
#include "planning/input.h"
#include "planning/rulekinds.h"
#include "planning/untis.h"
#include "ui_PlanningTab.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <set>

namespace fw::coordinator {

using planning::Plan;
using planning::Problem;
using planning::RuleKind;
using planning::Snapshot;
using planning::Verdict;

namespace {
    // The look the five tables share. The constructor takes parts of it back for single tables,
    // such as the stretched last column of the course plan and the band plan, so this has to run
    // before those settings.
    void prepareView(QTableView* view)
    {
        view->setAlternatingRowColors(true);
        view->setWordWrap(false);
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
        view->horizontalHeader()->setHighlightSections(false);
        view->horizontalHeader()->setStretchLastSection(true);
    }

    // A model reset scrolls its view to the top; the coordinator keeps his place in a long table.
    template<typename Reload>
    void keepingPlace(QTableView* view, Reload reload)
    {
        const int vertical = view->verticalScrollBar()->value();
        const int horizontal = view->horizontalScrollBar()->value();
        reload();
        // The scroll bar clamps the value to its range, so a table that has become shorter ends up
        // at its last rows rather than at a place that is gone.
        view->verticalScrollBar()->setValue(vertical);
        view->horizontalScrollBar()->setValue(horizontal);
    }

    QString offerText(const planning::Offer& offer)
    {
        return QStringLiteral("%1 %2").arg(offer.subject, offer.kursart);
    }

    // The names the completions offer for one of a rule's texts.
    QStringList namesFor(planning::RuleOperand operand, const Problem& problem)
    {
        QStringList names;
        // Several offers can share a subject or a Kursart. The set lets each name through once
        // while the list keeps the order of the offers: Deutsch LK and Deutsch GK give a single
        // Deutsch.
        std::set<QString> seen;
        switch (operand) {
        case planning::RuleOperand::Course:
            for (int k = 0; k < problem.courseCount(); ++k)
                names.append(problem.courseName(k));
            break;
        case planning::RuleOperand::Kursart:
        case planning::RuleOperand::Subject:
            for (const planning::Offer& offer : problem.offers) {
                const QString& name = operand == planning::RuleOperand::Subject ? offer.subject : offer.kursart;
                if (seen.insert(name).second)
                    names.append(name);
            }
            break;
        case planning::RuleOperand::Pupil:
            for (const planning::Pupil& pupil : problem.pupils)
                names.append(pupil.name);
            break;
        case planning::RuleOperand::Band:
            // Bands count from 1 wherever the coordinator reads or types them and from 0 in a
            // plan: three bands offer 1, 2 and 3 here for the indices 0, 1 and 2.
            for (int b = 1; b <= problem.bands; ++b)
                names.append(QString::number(b));
            break;
        // These have no list of names to choose from; the empty result leaves the field without
        // suggestions.
        case planning::RuleOperand::BandRange:
        case planning::RuleOperand::Number:
        case planning::RuleOperand::TeacherCode:
            break;
        }
        return names;
    }

    // Save is preselected. Closing the box with Escape counts as Cancel, which mayDiscardChanges
    // takes as a no, so an accidental key loses nothing.
    QMessageBox::StandardButton askSaveBox(QWidget* parent, const QString& question)
    {
        return QMessageBox::question(parent, QStringLiteral("Änderungen speichern?"), question,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    }

    // An empty path means that the coordinator cancelled, in all three kinds of dialog; fileAction
    // then stops without a message.
    QString choosePathDialog(QWidget* parent, const PlanningTab::PathRequest& request)
    {
        switch (request.kind) {
        case PlanningTab::PathKind::OpenFile:
            return QFileDialog::getOpenFileName(parent, request.title, request.suggested, request.filter);
        case PlanningTab::PathKind::SaveFile:
            return QFileDialog::getSaveFileName(parent, request.title, request.suggested, request.filter);
        case PlanningTab::PathKind::Folder:
            return QFileDialog::getExistingDirectory(parent, request.title, request.suggested);
        }
        return {};
    }

    void warnBox(QWidget* parent, const QString& text)
    {
        QMessageBox::warning(parent, QStringLiteral("Kursplanung"), text);
    }

    // The largest size the proposal of course numbers aims at: the school's own, else a common class size.
    int proposalSize(int schoolLargest)
    {
        // 0 stands for a school without a limit: 0 gives 25 and 28 gives 28. The callers pass the
        // result to proposeCourses only and leave largestSize at 0, so the 25 does not become a
        // limit of the plan.
        return schoolLargest > 0 ? schoolLargest : 25;
    }

    const QString KursplanFilter = QStringLiteral("Kursplan (*.txt);;Vom Stundenplan zurück (ZUORDNUNG.CSV);;Alle Dateien (*)");
} // namespace

// One change of the tab, as the whole state before and after it. The change is made before the command is
// pushed, so its first redo does nothing.
class PlanningTab::StateCommand : public QUndoCommand {
public:
    // Both states are taken by value and moved into place: the command owns full copies and does
    // not depend on what the tab holds later.
    StateCommand(PlanningTab* tab, const QString& text, State before, State after)
        : QUndoCommand(text)
        , m_tab(tab)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }
    void undo() override { m_tab->restoreState(m_before); }
    void redo() override
    {
        // QUndoStack::push calls redo at once. Without the flag that first call would restore the
        // state already shown and rebuild all the tables for nothing.
        if (m_done)
            m_tab->restoreState(m_after);
        m_done = true;
    }

private:
    // Not owned. The commands live in the undo stack, which is a child of this tab, and destroying
    // them does not touch the tab.
    PlanningTab* m_tab;
    State m_before;
    State m_after;
    bool m_done = false;
};

// The form comes first, then the models behind their views, then the actions and connections, and
// last the empty problem. m_recorded is taken only after the number of bands was read from the
// form, so that the first change starts from the state that is shown.
PlanningTab::PlanningTab(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::PlanningTab>())
    , m_dialogs { askSaveBox, choosePathDialog, warnBox }
    , m_undo(new QUndoStack(this))
    , m_run(new PlanningRun(this))
    , m_courses(new CoursePlanModel(this))
    , m_rules(new RulesModel(this))
    , m_bandPlan(new BandPlanModel(this))
    , m_unplaced(new UnplacedModel(this))
    , m_variantsModel(new VariantsModel(this))
    , m_coursesSorted(new QSortFilterProxyModel(this))
    , m_unplacedSorted(new QSortFilterProxyModel(this))
    , m_completionA(new QStringListModel(this))
    , m_completionB(new QStringListModel(this))
{
    m_ui->setupUi(this);
    // A state is a whole year; a few dozen steps back are what a coordinator uses.
    m_undo->setUndoLimit(50);
    for (QTableView* view : { m_ui->coursesView, m_ui->rulesView, m_ui->bandPlanView, m_ui->unplacedView, m_ui->variantsView })
        prepareView(view);

    // The proxy sorts only what the view shows. A row of the model is the index of an offer in
    // m_problem.offers, so a row from the view has to pass through mapToSource before it is used
    // as one.
    m_coursesSorted->setSourceModel(m_courses);
    m_coursesSorted->setSortLocaleAware(true);
    m_ui->coursesView->setModel(m_coursesSorted);
    m_ui->coursesView->setSortingEnabled(true);
    m_ui->coursesView->sortByColumn(CoursePlanModel::Subject, Qt::AscendingOrder);
    m_ui->coursesView->verticalHeader()->setVisible(false);
    m_ui->coursesView->horizontalHeader()->setStretchLastSection(false);
    m_ui->coursesView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    m_ui->coursesView->setContextMenuPolicy(Qt::CustomContextMenu);

    m_ui->rulesView->setModel(m_rules);
    m_ui->rulesView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->rulesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->rulesView->verticalHeader()->setVisible(false);

    QTableView* bands = m_ui->bandPlanView;
    bands->setModel(m_bandPlan);
    bands->setAlternatingRowColors(false);
    bands->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bands->setSelectionMode(QAbstractItemView::SingleSelection);
    bands->setDragEnabled(true);
    bands->setAcceptDrops(true);
    bands->setDropIndicatorShown(true);
    bands->setDragDropMode(QAbstractItemView::DragDrop);
    bands->setDefaultDropAction(Qt::MoveAction);
    // A course is dropped onto a band's row, never between rows.
    bands->setDragDropOverwriteMode(true);
    bands->horizontalHeader()->setStretchLastSection(false);
    bands->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    bands->setContextMenuPolicy(Qt::CustomContextMenu);

    m_unplacedSorted->setSourceModel(m_unplaced);
    m_unplacedSorted->setSortLocaleAware(true);
    m_ui->unplacedView->setModel(m_unplacedSorted);
    m_ui->unplacedView->setSortingEnabled(true);
    // Column -1 means no sorting: the rows keep the order of the model until the coordinator
    // clicks a header.
    m_ui->unplacedView->sortByColumn(-1, Qt::AscendingOrder);
    m_ui->unplacedView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->unplacedView->verticalHeader()->setVisible(false);

    QTableView* variants = m_ui->variantsView;
    variants->setModel(m_variantsModel);
    variants->setEditTriggers(QAbstractItemView::NoEditTriggers);
    variants->setSelectionBehavior(QAbstractItemView::SelectRows);
    variants->verticalHeader()->setVisible(false);
    variants->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // When the window grows, the left side keeps its width and the right side takes the gain;
    // fitCoursePlan sets the sizes to begin with.
    m_ui->splitter->setStretchFactor(0, 0);
    m_ui->splitter->setStretchFactor(1, 1);
    // The figures above the rules, Nichtwahlen and variants; both scroll where they are long.
    m_ui->figuresLayout->setStretch(0, 2);
    m_ui->figuresLayout->setStretch(1, 3);
    m_ui->resultSplitter->setStretchFactor(0, 1);
    m_ui->resultSplitter->setStretchFactor(1, 1);

    // Undo and redo, also for the window's menu; their text names the change ("Rückgängig: Blocken 2").
    m_undoAction = new QAction(QStringLiteral("Rückgängig"), this);
    m_undoAction->setObjectName(QStringLiteral("undoAction"));
    m_undoAction->setShortcuts(QKeySequence::Undo);
    m_redoAction = new QAction(QStringLiteral("Wiederholen"), this);
    m_redoAction->setObjectName(QStringLiteral("redoAction"));
    m_redoAction->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) });
    for (QAction* action : { m_undoAction, m_redoAction }) {
        // The keys act only while the focus is in the tab or in one of its children, so other
        // parts of the window keep their own undo. addAction ties the action to the tab, without
        // which this context has no widget to refer to.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    connect(m_undoAction, &QAction::triggered, m_undo, &QUndoStack::undo);
    connect(m_redoAction, &QAction::triggered, m_undo, &QUndoStack::redo);
    connect(m_undo, &QUndoStack::undoTextChanged, this, [this](const QString& text) {
        m_undoAction->setText(text.isEmpty() ? QStringLiteral("Rückgängig") : QStringLiteral("Rückgängig: %1").arg(text));
    });
    connect(m_undo, &QUndoStack::redoTextChanged, this, [this](const QString& text) {
        m_redoAction->setText(text.isEmpty() ? QStringLiteral("Wiederholen") : QStringLiteral("Wiederholen: %1").arg(text));
    });
    // canUndo and canRedo change with each push, undo, redo and clear, and updateControls reads
    // them anew.
    connect(m_undo, &QUndoStack::indexChanged, this, &PlanningTab::updateControls);
    // The stack knows only half of the answer. hasUnsavedChanges adds the variants, so it is asked
    // here instead of passing on the stack's own clean flag.
    connect(m_undo, &QUndoStack::cleanChanged, this, [this] { emit unsavedChanged(hasUnsavedChanges()); });

    // The box is filled before currentIndexChanged is connected, so the first item does not set
    // off ruleKindChanged; the constructor calls it once at its end. The kind travels as the
    // item's data, which is what the rule methods read back.
    for (const planning::RuleKindInfo& kind : planning::ruleKinds())
        m_ui->ruleKind->addItem(QString::fromUtf8(kind.name), int(kind.kind));
    // Both fields are wired alike, each with the other one as its partner, so that a rule can be
    // completed from either side.
    for (auto [edit, model, other] : { std::tuple { m_ui->ruleA, m_completionA, m_ui->ruleB },
             std::tuple { m_ui->ruleB, m_completionB, m_ui->ruleA } }) {
        auto* completer = new QCompleter(model, edit);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        edit->setCompleter(completer);
        // Enter on a suggestion takes the suggestion; the key reaches the field afterwards and must not
        // add the rule as well.
        connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this] {
            m_completed = true;
            // The key reaches the field within this event, if at all.
            QTimer::singleShot(0, this, [this] { m_completed = false; });
        });
        // Enter adds a rule only when both fields hold text. With A filled and B empty it moves
        // the focus to B; with this field empty and the other filled it does nothing. After a
        // suggestion was taken, the flag is used up here: the focus may still move on, but no rule
        // is added.
        connect(edit, &QLineEdit::returnPressed, this, [this, edit = edit, other = other] {
            if (std::exchange(m_completed, false) || other->text().trimmed().isEmpty()) {
                if (other->text().trimmed().isEmpty())
                    other->setFocus();
                return;
            }
            if (!edit->text().trimmed().isEmpty())
                addRule();
        });
    }
    connect(m_ui->ruleKind, &QComboBox::currentIndexChanged, this, &PlanningTab::ruleKindChanged);
    connect(m_ui->addRuleButton, &QPushButton::clicked, this, &PlanningTab::addRule);
    connect(m_ui->removeRuleButton, &QPushButton::clicked, this, &PlanningTab::removeRules);
    connect(m_ui->rulesView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PlanningTab::updateControls);

    // The model reports a change that is already in m_problem, while m_recorded still holds the
    // offer as it was. Comparing the two tells which number was edited, courses first, then the
    // least, then the most: courses going from 2 to 3 names the step "Kurse" and gives it the
    // value 3.
    connect(m_courses, &CoursePlanModel::offerChanged, this, [this](int offer, bool coursesChanged) {
        const planning::Offer& was = m_recorded.problem.offers[std::size_t(offer)];
        const planning::Offer& now = m_problem.offers[std::size_t(offer)];
        const QString what = now.courses != was.courses ? QStringLiteral("Kurse")
            : now.least != was.least                   ? QStringLiteral("Mindestens")
                                                       : QStringLiteral("Höchstens");
        const int value = now.courses != was.courses ? now.courses : now.least != was.least ? now.least : now.most;
        // A plan is indexed by course, so it goes when the number of courses changed and stays
        // when only a limit did. The course model is not reloaded, because the change came out of
        // that model's own edit.
        problemEdited(coursesChanged, false);
        recordChange(QStringLiteral("%1 %2: %3").arg(what, offerText(now)).arg(value));
    });
    connect(m_ui->bandsSpin, &QSpinBox::valueChanged, this, [this](int value) {
        // Setting the value the problem already has is no change and must not leave an empty step
        // in the undo history.
        if (value == m_problem.bands)
            return;
        m_problem.bands = value;
        const auto& used = m_result.plan.bandOfCourse;
        // Bands in a plan count from 0. With 5 bands left, a course in band 5, shown as Schiene 6,
        // has no place any more and the plan goes; more bands, or giving up a last band that no
        // course uses, keep it.
        problemEdited(std::any_of(used.begin(), used.end(), [value](int band) { return band >= value; }));
        recordChange(QStringLiteral("Schienen: %1").arg(value));
    });
    // The school's largest size holds for every course without its own Höchstens: a limit of the plan, not
    // only of the proposal.
    connect(m_ui->largestSpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (value == m_problem.largestSize)
            return;
        m_problem.largestSize = value;
        // The limit changes neither the courses nor the bands, so the plan still fits its problem
        // and only its figures are measured again.
        problemEdited(false);
        recordChange(value > 0 ? QStringLiteral("Größte Kursgröße: %1").arg(value) : QStringLiteral("Größte Kursgröße: keine"));
    });
    connect(m_ui->proposeButton, &QPushButton::clicked, this, [this] {
        // The course numbers set by hand and the plan go; the variants stay, and an undo brings all back.
        planning::proposeCourses(m_problem, proposalSize(m_problem.largestSize));
        // New course numbers give the courses new indices, so the old plan cannot be read against
        // them and is emptied. recordChange below still keeps it in the "before" state.
        problemEdited(true);
        recordChange(QStringLiteral("Kurse vorschlagen"));
    });
    // The drop is handled after the view has finished its drag, so the model is not reset under it.
    connect(m_bandPlan, &BandPlanModel::courseDropped, this, [this](int course, int band) { moveCourse(course, band); },
        Qt::QueuedConnection);
    connect(bands, &QTableView::doubleClicked, this, &PlanningTab::showPupilsOfCourse);
    connect(m_ui->unplacedView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        showPupil(m_unplacedSorted->mapToSource(index).data(UnplacedModel::PupilRole).toInt());
    });
    connect(bands, &QWidget::customContextMenuRequested, this, &PlanningTab::bandPlanMenu);
    // A course more or less for an offer, without typing its number.
    connect(m_ui->coursesView, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // Mapped to the model at once: the row then serves both as the model's row and as the
        // index of the offer. A click below the last row gives an invalid index and no menu.
        const QModelIndex index = m_coursesSorted->mapToSource(m_ui->coursesView->indexAt(position));
        if (!index.isValid() || m_run->isRunning())
            return;
        const QModelIndex count = m_courses->index(index.row(), CoursePlanModel::Courses);
        const planning::Offer& offer = m_problem.offers[std::size_t(index.row())];
        QMenu menu(this);
        QAction* more = menu.addAction(QStringLiteral("Einen Kurs %1 hinzufügen").arg(offerText(offer)));
        QAction* fewer = menu.addAction(QStringLiteral("Einen Kurs %1 entfernen").arg(offerText(offer)));
        // The menu does not take away an offer's last course.
        fewer->setEnabled(offer.courses > 1);
        QAction* chosen = menu.exec(m_ui->coursesView->viewport()->mapToGlobal(position));
        // The change takes the same way as a typed number, through setData and offerChanged, so it
        // is recorded and can be undone. A menu closed without a choice gives a null pointer,
        // which equals neither action.
        if (chosen == more || chosen == fewer)
            m_courses->setData(count, offer.courses + (chosen == more ? 1 : -1), Qt::EditRole);
    });

    // The button shows the reason in a box; startBlocking itself only returns it, and an empty
    // text means that there is nothing to tell.
    connect(m_ui->blockButton, &QPushButton::clicked, this, [this] {
        if (const QString error = startBlocking(); !error.isEmpty())
            tell(error);
    });
    connect(m_ui->stopButton, &QPushButton::clicked, this, &PlanningTab::stopBlocking);
    connect(m_run, &PlanningRun::improved, this, &PlanningTab::runImproved);
    connect(m_run, &PlanningRun::progress, this, &PlanningTab::runProgress);
    connect(m_run, &PlanningRun::finished, this, &PlanningTab::runFinished);

    connect(m_ui->chooseVariantButton, &QPushButton::clicked, this, [this] {
        const QModelIndexList rows = m_ui->variantsView->selectionModel()->selectedRows();
        if (rows.size() == 1)
            chooseVariant(rows.front().row());
    });
    connect(variants, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { chooseVariant(index.row()); });
    connect(m_ui->compareVariantsButton, &QPushButton::clicked, this, [this] {
        QModelIndexList rows = m_ui->variantsView->selectionModel()->selectedRows();
        // The selection lists rows in the order they were picked. Sorting puts the upper variant
        // into the first column whichever was clicked first.
        std::sort(rows.begin(), rows.end());
        if (rows.size() == 2)
            compareVariants(rows[0].row(), rows[1].row());
    });
    connect(variants->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PlanningTab::updateControls);

    connect(m_ui->saveButton, &QPushButton::clicked, this, [this] {
        fileAction({ PathKind::SaveFile, QStringLiteral("Kursplan speichern"), QStringLiteral("kursplan.txt"), KursplanFilter },
            [this](const QString& path) { return saveKursplanTo(path); }, QStringLiteral("Kursplan gespeichert"));
    });
    // The question about unsaved changes comes before the file dialog, because opening a Kursplan
    // clears the undo history and replaces the variants.
    connect(m_ui->openButton, &QPushButton::clicked, this, [this] {
        if (!mayDiscardChanges())
            return;
        fileAction({ PathKind::OpenFile, QStringLiteral("Kursplan öffnen"), {}, KursplanFilter },
            [this](const QString& path) { return openKursplanFrom(path); }, QStringLiteral("Kursplan geöffnet"));
    });
    connect(m_ui->choicesButton, &QPushButton::clicked, this, [this] {
        if (!mayDiscardChanges())
            return;
        fileAction({ PathKind::OpenFile, QStringLiteral("Wahlen aus CSV lesen"), {},
                       QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)") },
            [this](const QString& path) { return readChoicesFrom(path); }, QStringLiteral("Wahlen gelesen"));
    });
    // No question about unsaved changes here, nor for the rules below: both change the year that
    // is loaded and can be undone, while opening a Kursplan or reading choices starts a new one.
    connect(m_ui->coursesCsvButton, &QPushButton::clicked, this, [this] {
        fileAction({ PathKind::OpenFile, QStringLiteral("Kurse aus CSV lesen"), {},
                       QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)") },
            [this](const QString& path) { return readCoursesFrom(path); }, QStringLiteral("Kurse gelesen"));
    });
    connect(m_ui->rulesCsvButton, &QPushButton::clicked, this, [this] {
        fileAction({ PathKind::OpenFile, QStringLiteral("Regeln aus CSV lesen"), {},
                       QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)") },
            [this](const QString& path) { return readRulesFrom(path); }, QStringLiteral("Regeln gelesen"));
    });
    connect(m_ui->csvButton, &QPushButton::clicked, this, [this] {
        fileAction({ PathKind::Folder, QStringLiteral("Ordner für die CSV-Dateien"), {}, {} },
            [this](const QString& folder) { return exportCsvTo(folder); }, QStringLiteral("CSV-Dateien geschrieben"));
    });
    connect(m_ui->untisButton, &QPushButton::clicked, this, [this] {
        fileAction({ PathKind::Folder, QStringLiteral("Ordner für die Dateien des Stundenplans"), {}, {} },
            [this](const QString& folder) { return exportUntisTo(folder); },
            QStringLiteral("Dateien für den Stundenplan geschrieben"));
    });
    connect(m_ui->xlsxButton, &QPushButton::clicked, this, [this] {
        fileAction({ PathKind::SaveFile, QStringLiteral("Kursplan als XLSX speichern"), QStringLiteral("kursplanung.xlsx"),
                       QStringLiteral("Arbeitsmappe (*.xlsx)") },
            [this](const QString& path) { return exportXlsxTo(path); }, QStringLiteral("Arbeitsmappe geschrieben"));
    });
    connect(m_ui->pdfButton, &QPushButton::clicked, this, [this] {
        fileAction({ PathKind::SaveFile, QStringLiteral("Kursplan als PDF speichern"), QStringLiteral("kursplanung.pdf"),
                       QStringLiteral("PDF (*.pdf)") },
            [this](const QString& path) { return exportPdfTo(path); }, QStringLiteral("PDF geschrieben"));
    });
    // Hidden rather than greyed out: whether workbooks can be written does not change while the
    // tab is open, unlike the states that updateControls follows.
    m_ui->xlsxButton->setVisible(evaluation::xlsxAvailable());

    m_courses->setProblem(&m_problem);
    m_rules->setProblem(&m_problem);
    // The spin box already shows a number; the problem must hold the same one, because the handler
    // of valueChanged compares against it.
    m_problem.bands = m_ui->bandsSpin->value();
    // The first recordChange takes its "before" from here.
    m_recorded = currentState();
    ruleKindChanged();
    showProblem();
}

PlanningTab::~PlanningTab()
{
    // The search calls back into the run, which goes with this object: it must end first.
    m_run->abandon();
    // The undo stack goes with the children, after the form: the clearing it signals must not reach it.
    m_undo->disconnect(this);
}

void PlanningTab::setDialogs(Dialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

bool PlanningTab::isRunning() const
{
    return m_run->isRunning();
}

void PlanningTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // By now the tab counts as visible, so fitCoursePlan clears the flag itself. Later shows do
    // not fit again and leave the splitters where the coordinator has put them.
    if (m_fitPending)
        fitCoursePlan();
}

// The largest size and the number of bands come from the form, so these settings carry over from
// one year to the next. The plan and the variants do not: setProblem gets none and starts with
// both empty.
void PlanningTab::setCollection(const evaluation::Collection& collection, const QString& source)
{
    Problem problem = planning::problemFromCollection(collection);
    problem.largestSize = m_ui->largestSpin->value();
    planning::proposeCourses(problem, proposalSize(problem.largestSize));
    problem.bands = m_ui->bandsSpin->value();
    // setProblem writes the source label anew, so the remark about the classes can only be
    // appended after it.
    setProblem(std::move(problem), source);
    // A year is planned as a whole: the window's class filter narrows its views, not the planning.
    m_ui->sourceLabel->setText(m_ui->sourceLabel->text() + QStringLiteral(" – alle Klassen (der Klassenfilter gilt nur für die Ansichten)"));
    m_ui->sourceLabel->setToolTip(m_ui->sourceLabel->text());
}

// Replaces the whole year: it ends a running search, takes over the problem, drops the plan and
// the variants that do not fit it, and starts an empty undo history. This cannot be undone, so the
// two buttons that lead here ask mayDiscardChanges first.
void PlanningTab::setProblem(Problem problem, const QString& source, Plan plan, std::vector<planning::Variant> variants)
{
    if (m_run->isRunning()) {
        // A new year ends the search of the old one; its result no longer matters.
        m_run->abandon();
        // abandon ends the search without a finished signal, so runFinished does not run, and the
        // end has to be announced here.
        emit runningChanged(false);
    }
    m_problem = std::move(problem);
    m_source = source;
    m_result = Snapshot {};
    m_result.plan = std::move(plan);
    {
        // The handlers ignore a value that m_problem already has, but a number the spin box clamps
        // to its range would look like an edit and be recorded while the new year is only half in
        // place.
        const QSignalBlocker blocker(m_ui->bandsSpin);
        m_ui->bandsSpin->setValue(m_problem.bands);
        const QSignalBlocker largestBlocker(m_ui->largestSpin);
        m_ui->largestSpin->setValue(m_problem.largestSize);
    }
    // Read back from the box, which may have clamped it: if a file asks for more bands than the
    // box allows, the problem takes the number shown. The check below then drops plans that use a
    // band beyond it.
    m_problem.bands = m_ui->bandsSpin->value();
    // A plan must fit its problem, bands included: the measures index by band.
    const auto fits = [this](const Plan& p) {
        return int(p.bandOfCourse.size()) == m_problem.courseCount() && p.courseOfChoice.size() == m_problem.pupils.size()
            && std::all_of(p.bandOfCourse.begin(), p.bandOfCourse.end(), [&](int band) { return band >= 0 && band < m_problem.bands; });
    };
    // A plan that does not fit is dropped, not reported; the problem itself is still loaded, so
    // the year can be planned anew.
    if (!m_result.plan.empty() && !fits(m_result.plan))
        m_result.plan = {};
    variants.erase(std::remove_if(variants.begin(), variants.end(), [&](const planning::Variant& v) { return !fits(v.plan); }),
        variants.end());
    m_variants = std::move(variants);
    // The variants came with the problem, so there is nothing in them to save yet.
    m_variantsSaved = true;
    // The numbering goes on where the file left off: with "Blocken 2" and "Blocken 5" among the
    // variants the next search becomes "Blocken 6". The prefix with its space has 8 characters; a
    // rest that is no number counts as 0.
    m_runs = 0;
    for (const planning::Variant& v : m_variants)
        if (v.name.startsWith(QStringLiteral("Blocken ")))
            m_runs = std::max(m_runs, v.name.mid(8).toInt());
    m_ui->sourceLabel->setText(source.isEmpty() ? QStringLiteral("Keine Wahlen geladen")
                                                : QStringLiteral("%1: %2 Schüler, %3 Fächer und Kursarten")
                                                      .arg(QDir::toNativeSeparators(source))
                                                      .arg(m_problem.pupils.size())
                                                      .arg(m_problem.offers.size()));
    m_ui->sourceLabel->setToolTip(m_ui->sourceLabel->text()); // cut at the window's edge when long
    m_ui->statusLabel->clear();
    m_courses->setProblem(&m_problem);
    m_rules->setProblem(&m_problem);
    m_ui->rulesView->resizeColumnsToContents();
    updateCompleters();
    // A new year starts a new history: an undo never brings back another file's year.
    m_undo->clear();
    // Taken after the bands were read back and an unfitting plan was dropped, so the first undo of
    // this year returns to what is shown now.
    m_recorded = currentState();
    showProblem();
    fitCoursePlan();
    // Clearing the stack signals nothing when the stack was clean and only variants were unsaved,
    // so the window is told here in either case.
    emit unsavedChanged(false);
}

bool PlanningTab::hasUnsavedChanges() const
{
    // Variants are not part of the undo history and need a flag of their own: undoing the only
    // "Blocken" brings the stack back to its clean state, yet the variant it made is still in no
    // file.
    return !m_undo->isClean() || !m_variantsSaved;
}

bool PlanningTab::mayDiscardChanges()
{
    // Without pupils there is no year that could be lost, even if rules or numbers were touched.
    if (!hasUnsavedChanges() || m_problem.pupils.empty())
        return true;
    switch (m_dialogs.askSave(this, QStringLiteral("Die Kursplanung hat Änderungen, die nicht gespeichert sind "
                                                    "(Kurse, Regeln, Plan oder Varianten). Sollen sie gespeichert werden?"))) {
    case QMessageBox::Discard:
        return true;
    case QMessageBox::Save: {
        // Stays false when the path dialog is cancelled or the file cannot be written. The caller
        // then gets a no and leaves the current year in place, so only a finished save counts as
        // permission.
        bool saved = false;
        fileAction({ PathKind::SaveFile, QStringLiteral("Kursplan speichern"), QStringLiteral("kursplan.txt"), KursplanFilter },
            [this, &saved](const QString& path) {
                const QString error = saveKursplanTo(path);
                saved = error.isEmpty();
                return error;
            },
            QStringLiteral("Kursplan gespeichert"));
        return saved;
    }
    default:
        return false;
    }
}

// ---- the undo stack

PlanningTab::State PlanningTab::currentState() const
{
    // Only what cannot be derived: figures, bounds and verdict are worked out again by
    // restoreState. The variants stay outside, so an undo neither removes one nor brings one back.
    return { m_problem, m_result.plan };
}

void PlanningTab::recordChange(const QString& text)
{
    // To be called once the change is complete, a voided plan included. The old m_recorded is
    // moved into the command as its "before", and the new state becomes both the "after" and the
    // base of the next change. During the push m_recorded is empty, so nothing that hangs on the
    // stack's signals may read it.
    State now = currentState();
    m_undo->push(new StateCommand(this, text, std::exchange(m_recorded, {}), now));
    m_recorded = std::move(now);
}

void PlanningTab::restoreState(const State& state)
{
    if (m_run->isRunning())
        m_run->abandon();
    m_problem = state.problem;
    m_result.plan = state.plan;
    // The restored state is the base of the next change. Otherwise that change would be recorded
    // with a "before" that was no longer on the screen.
    m_recorded = state;
    {
        const QSignalBlocker blocker(m_ui->bandsSpin);
        m_ui->bandsSpin->setValue(m_problem.bands);
        const QSignalBlocker largestBlocker(m_ui->largestSpin);
        m_ui->largestSpin->setValue(m_problem.largestSize);
    }
    // The plan belongs to the restored state, so it is kept; this call only derives the figures
    // again and redraws.
    problemEdited(false);
}

// The course plan takes the width its columns need, the rules and the figures share the rest; the band
// plan below takes the height of its bands, up to half the tab.
void PlanningTab::fitCoursePlan()
{
    QTableView* view = m_ui->coursesView;
    view->resizeColumnsToContents();
    // The columns alone would be too narrow: the frame on both sides and the vertical scroll bar
    // take their share, and without it a sideways scroll bar would appear.
    int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width() + 4;
    for (int c = 0; c < m_coursesSorted->columnCount(); ++c)
        width += view->columnWidth(c);
    // Before the tab is first shown its size means nothing; the first show fits it again.
    m_fitPending = !isVisible();
    // The course plan scrolls sideways rather than squeeze the figures below half the width.
    const int total = m_ui->splitter->width();
    if (total > 0) {
        // With 1200 pixels in all, a course plan that needs 500 gets 500 and leaves 700; one that
        // needs 800 gets 600 and scrolls.
        width = std::min(width, total / 2);
        m_ui->splitter->setSizes({ width, total - width });
    }
    QTableView* bands = m_ui->bandPlanView;
    // The sum of heading, frame, header, scroll bar and one row for each band: a problem with more
    // bands gets a taller table, until half the height stops it.
    const int bandsHeight = m_ui->bandPlanHeading->sizeHint().height() + 2 * bands->frameWidth()
        + bands->horizontalHeader()->sizeHint().height() + bands->horizontalScrollBar()->sizeHint().height()
        + m_problem.bands * bands->verticalHeader()->defaultSectionSize() + 12;
    const int height = m_ui->resultSplitter->height();
    if (height > 0) {
        const int lower = std::min(bandsHeight, height / 2);
        m_ui->resultSplitter->setSizes({ height - lower, lower });
    }
}

QString PlanningTab::problemError() const
{
    // An empty tab has no fault to report. Otherwise the answer comes from the compiled problem,
    // so it is about the last showProblem and not about edits made since.
    return m_problem.pupils.empty() ? QString() : m_model.error();
}

// Everything that follows from the problem: its faults, its bounds, and the figures of the plan shown.
void PlanningTab::showProblem()
{
    // Compiled first, because the bounds, the error text and the measures below are all read from
    // m_model.
    m_model = planning::CompiledProblem(m_problem);
    m_result.bounds = planning::computeBounds(m_model);
    remeasure();
}

// The way each edit by hand takes after it has changed the problem or the plan, and before
// recordChange: a plan voided here must already be gone when the new state is recorded. It also
// resets the verdict, since remeasure would let an "unlösbar" of the search stand although a
// removed rule may have made the problem solvable.
void PlanningTab::problemEdited(bool planVoid, bool reloadCourses)
{
    if (planVoid)
        m_result.plan = {};
    // What the search proved and how long it took were about the problem and the plan as they were.
    m_result.verdict = Verdict::Open;
    m_result.reason.clear();
    m_result.secondsToAllPlaced = -1;
    if (reloadCourses)
        keepingPlace(m_ui->coursesView, [this] { m_courses->reload(); });
    keepingPlace(m_ui->rulesView, [this] { m_rules->reload(); });
    m_ui->rulesView->resizeColumnsToContents();
    updateCompleters();
    showProblem();
}

// The figures and verdict of the plan shown, after the problem or the plan changed by hand.
void PlanningTab::remeasure()
{
    // The bounds decide first: if they rule out a solution, the verdict is Unsolvable with their
    // reason. Otherwise figures that reach the bounds make the plan Optimal, and the rest is Open.
    // An Unsolvable the bounds do not show survives only a call that did not come through
    // problemEdited.
    Snapshot& r = m_result;
    if (!r.plan.empty() && problemError().isEmpty()) {
        r.figures = planning::measure(m_model, r.plan);
        // "unlösbar" speaks of every plan of this problem, so it stays; anything else is measured anew.
        if (r.verdict != Verdict::Unsolvable || r.bounds.unsolvable)
            r.verdict = r.bounds.unsolvable ? Verdict::Unsolvable
                : planning::meetsBounds(r.figures, r.bounds) ? Verdict::Optimal
                                                             : Verdict::Open;
        if (r.bounds.unsolvable)
            r.reason = r.bounds.unsolvableReason;
    } else {
        // No plan, or a problem with a fault: the figures go back to their defaults, so that
        // numbers of an earlier plan are not shown for this one.
        r.figures = {};
        r.verdict = Verdict::Open;
        r.reason.clear();
    }
    showResult();
}

void PlanningTab::showResult()
{
    // The models get the plan before anything else here: the count of Nichtwahlen in the tab's
    // title is read from the filled model. At the end resultChanged makes the open pupil views
    // fill themselves again.
    keepingPlace(m_ui->bandPlanView, [this] { m_bandPlan->setPlan(&m_model, &m_result.plan); });
    keepingPlace(m_ui->unplacedView, [this] { m_unplaced->setPlan(&m_model, &m_result.plan); });
    m_ui->resultTabs->setTabText(m_ui->resultTabs->indexOf(m_ui->rulesPage), QStringLiteral("Regeln (%1)").arg(m_problem.rules.size()));
    m_ui->resultTabs->setTabText(m_ui->resultTabs->indexOf(m_ui->unplacedPage),
        m_result.plan.empty() ? QStringLiteral("Nichtwahlen") : QStringLiteral("Nichtwahlen (%1)").arg(m_unplaced->rowCount()));
    m_ui->figuresLabel->setText(figuresHtml({ m_model, m_result, problemError(), m_run->isRunning() }));
    showVariants();
    updateControls();
    emit resultChanged();
}

void PlanningTab::showVariants()
{
    // The variant equal to the plan shown, or -1 for none. Bands and placements must both agree,
    // since two variants can share their bands and still seat pupils differently. Among equal
    // variants the last one is marked; without a plan the loop does not start.
    int shown = -1;
    for (int v = 0; v < int(m_variants.size()) && !m_result.plan.empty(); ++v)
        if (m_variants[std::size_t(v)].plan.bandOfCourse == m_result.plan.bandOfCourse
            && m_variants[std::size_t(v)].plan.courseOfChoice == m_result.plan.courseOfChoice)
            shown = v;
    // Remembered as row numbers, because setting the variants drops the selection; rows beyond the
    // end of a shorter list are skipped when it is put back.
    const QModelIndexList selected = m_ui->variantsView->selectionModel()->selectedRows();
    m_variantsModel->setVariants(&m_model, &m_variants, shown);
    for (const QModelIndex& index : selected)
        if (index.row() < m_variantsModel->rowCount())
            m_ui->variantsView->selectionModel()->select(m_variantsModel->index(index.row(), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_ui->resultTabs->setTabText(m_ui->resultTabs->indexOf(m_ui->variantsPage),
        QStringLiteral("Varianten (%1)").arg(m_variants.size()));
}

// Works out each control's state from scratch out of four facts: running, loaded, planned and
// selected. It has no memory, so it can be called after any change and in any order.
void PlanningTab::updateControls()
{
    const bool running = m_run->isRunning();
    const bool idle = !running;
    const bool loaded = !m_problem.pupils.empty();
    const bool planned = !m_result.plan.empty();
    m_ui->blockButton->setEnabled(idle && loaded);
    m_ui->stopButton->setEnabled(running);
    // The list mixes classes of widgets, from which the compiler could not deduce one type, so it
    // is spelled out; the lists below hold push buttons only.
    for (QWidget* w : std::initializer_list<QWidget*> { m_ui->openButton, m_ui->choicesButton, m_ui->bandsSpin,
             m_ui->largestSpin, m_ui->secondsSpin, m_ui->seedSpin, m_ui->ruleKind, m_ui->ruleA, m_ui->ruleB })
        w->setEnabled(idle);
    for (QWidget* w : { m_ui->proposeButton, m_ui->addRuleButton, m_ui->saveButton, m_ui->coursesCsvButton, m_ui->rulesCsvButton })
        w->setEnabled(idle && loaded);
    m_ui->removeRuleButton->setEnabled(idle && m_ui->rulesView->selectionModel()->hasSelection());
    for (QWidget* w : { m_ui->csvButton, m_ui->xlsxButton, m_ui->pdfButton, m_ui->untisButton })
        w->setEnabled(idle && planned);
    const int selectedVariants = int(m_ui->variantsView->selectionModel()->selectedRows().size());
    m_ui->chooseVariantButton->setEnabled(idle && selectedVariants == 1);
    // Comparing changes nothing, so it stays available during a search; the buttons in the
    // comparison that take over a variant are disabled then.
    m_ui->compareVariantsButton->setEnabled(selectedVariants == 2);
    m_undoAction->setEnabled(idle && m_undo->canUndo());
    m_redoAction->setEnabled(idle && m_undo->canRedo());
    // During a search neither table accepts edits: the next snapshot would replace the plan, and
    // the search would go on with the problem as it was at the start.
    m_courses->setEditable(idle);
    m_bandPlan->setMovable(idle);
}

// ---- the search

QString PlanningTab::startBlocking()
{
    // A second start is no fault worth a message: the running search goes on, and the empty text
    // says there is nothing to report.
    if (m_run->isRunning())
        return {};
    if (m_problem.pupils.empty())
        return QStringLiteral("Es sind keine Wahlen geladen.");
    // A faulty problem is not searched; its reason goes to the caller, as start expects a problem
    // that passes validate.
    if (!problemError().isEmpty())
        return problemError();
    // A plan changed by hand is kept before the search replaces it in the band plan.
    if (!m_result.plan.empty()
        && std::none_of(m_variants.begin(), m_variants.end(), [this](const planning::Variant& v) {
               // Only a plan that matches no variant in both bands and placements needs keeping.
               // Its name carries the number of the search to come: after two searches it is "Von
               // Hand vor Blocken 3".
               return v.plan.bandOfCourse == m_result.plan.bandOfCourse && v.plan.courseOfChoice == m_result.plan.courseOfChoice;
           }))
        keepVariant(QStringLiteral("Von Hand vor Blocken %1").arg(m_runs + 1), m_result.plan, 0);
    planning::Settings settings;
    settings.seconds = m_ui->secondsSpin->value();
    settings.seed = quint64(m_ui->seedSpin->value());
    // From here on isRunning is true, so updateControls below already locks the controls.
    m_run->start(m_model, settings);
    m_ui->statusLabel->clear();
    updateControls();
    m_ui->figuresLabel->setText(figuresHtml({ m_model, m_result, problemError(), true }));
    emit runningChanged(true);
    return {};
}

void PlanningTab::stopBlocking()
{
    // Only a request. The search ends through runFinished like one that ran its full time, and the
    // best plan it had found so far is kept as a variant.
    m_run->cancel();
}

void PlanningTab::runImproved(const Snapshot& snapshot)
{
    // Neither m_recorded nor the undo stack is touched: plans on the way are only shown, and the
    // end of the search is recorded as one step, so one undo takes back the whole "Blocken".
    m_result = snapshot;
    showResult();
}

void PlanningTab::runProgress(const Snapshot& snapshot)
{
    // Time and rounds move on; the plan shown is still the best.
    m_result.seconds = snapshot.seconds;
    m_result.rounds = snapshot.rounds;
    m_result.bounds = snapshot.bounds;
    // Only the label is redrawn. The plan is the same, and filling the tables for each report
    // would cost time without showing anything new.
    m_ui->figuresLabel->setText(figuresHtml({ m_model, m_result, problemError(), true }));
}

void PlanningTab::runFinished(const Snapshot& final, const QString& error)
{
    // A search that failed also ends here, since its snapshot carries no plan. Plans it had shown
    // on the way give place to the recorded one, and neither a variant nor an undo step is made.
    if (final.plan.empty()) {
        // Stopped before the first round ended: the plan shown before stays, measured as it is.
        m_result.plan = m_recorded.plan;
        remeasure();
    } else {
        // The result is in place before the variant is kept, so that the list drawn by keepVariant
        // marks the new entry as the one shown. recordChange comes after that and still finds the
        // state from before the search in m_recorded.
        m_result = final;
        ++m_runs;
        keepVariant(QStringLiteral("Blocken %1").arg(m_runs), m_result.plan, m_run->seed());
        m_seed = m_run->seed();
        recordChange(QStringLiteral("Blocken %1").arg(m_runs));
        showResult();
        // The new plan is shown; an earlier one that is better is named, never dropped.
        for (const planning::Variant& v : m_variants)
            if (planning::better(planning::measure(m_model, v.plan), m_result.figures)) {
                // The first better variant in the list is named, which need not be the best of
                // them; the loop stops there.
                m_ui->statusLabel->setText(QStringLiteral("Die Variante „%1“ ist besser als dieses Ergebnis; sie bleibt "
                                                          "unter „Varianten“ und lässt sich wieder übernehmen.")
                                               .arg(v.name));
                break;
            }
    }
    // Sent before the message, because the warning box holds up this method until it is closed and
    // the window should know by then that the search is over.
    emit runningChanged(false);
    if (!error.isEmpty())
        tell(QStringLiteral("Die Suche ist mit einem Fehler abgebrochen: %1").arg(error));
}

void PlanningTab::keepVariant(const QString& name, const Plan& plan, quint64 seed)
{
    if (int(m_variants.size()) == planning::MostVariants) {
        // The list is full: the worst variant gives way, never the plan just made.
        std::size_t worst = 0;
        // The candidate changes only when it is better than the variant looked at, so that one is
        // worse. Of two equally bad variants the earlier in the list stays the candidate and goes.
        // The new plan is not in the list yet and cannot be chosen.
        for (std::size_t v = 1; v < m_variants.size(); ++v)
            if (planning::better(planning::measure(m_model, m_variants[worst].plan), planning::measure(m_model, m_variants[v].plan)))
                worst = v;
        m_variants.erase(m_variants.begin() + std::ptrdiff_t(worst));
    }
    // To the second, as the Kursplan file keeps it.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    m_variants.push_back({ name, now, seed, plan });
    // The new variant is in no file yet, and undoing the search does not alter that; only a save
    // or a new year sets the flag again.
    m_variantsSaved = false;
    showVariants();
    emit unsavedChanged(true);
}

// ---- changes of the plan by hand

bool PlanningTab::moveCourse(int course, int band)
{
    // Bands are indices from 0 here. A call that comes late through the queue may meet a running
    // search or another plan, so it checks everything again.
    if (m_run->isRunning() || m_result.plan.empty() || course < 0 || course >= int(m_result.plan.bandOfCourse.size())
        || band < 0 || band >= m_problem.bands)
        return false;
    std::vector<int> bands = m_result.plan.bandOfCourse;
    const int from = bands[std::size_t(course)];
    bands[std::size_t(course)] = band;
    // All pupils are placed anew, not just those of this course: in its new band it can clash with
    // their other courses. Only the problem and the bands go in, so a placement made with
    // movePupil is not handed over.
    Plan plan = planning::placePupils(m_model, bands);
    // Neither the plan nor a rule has been changed so far, so a refusal leaves no trace.
    if (plan.empty())
        return false;
    // A pinned course that is moved stays pinned, to its new band.
    bool pinned = false;
    // The rule's text counts bands from 1: a course moved from index 1 to index 3 has its "2"
    // turned into "4". A rule that names some other band than the one the course lay in is left as
    // it is.
    for (planning::Rule& rule : m_problem.rules)
        if (rule.kind == RuleKind::CourseInBand && m_problem.courseByName(rule.a) == course
            && rule.b.trimmed() == QString::number(from + 1)) {
            rule.b = QString::number(band + 1);
            pinned = true;
        }
    m_result.plan = std::move(plan);
    problemEdited(false);
    recordChange(QStringLiteral("%1 in Schiene %2%3")
                     .arg(m_problem.courseName(course))
                     .arg(band + 1)
                     .arg(pinned ? QStringLiteral(" (festgehalten)") : QString()));
    return true;
}

bool PlanningTab::isPinned(int course) const
{
    // Pinned means that the rule names the band the course really lies in. A rule for another
    // band, which the plan shown does not follow, does not count.
    return course >= 0 && !m_result.plan.empty() && course < int(m_result.plan.bandOfCourse.size())
        && pinnedBand(m_problem, course) == m_result.plan.bandOfCourse[std::size_t(course)];
}

bool PlanningTab::pinCourse(int course, bool pin)
{
    if (m_run->isRunning() || m_result.plan.empty() || course < 0 || course >= int(m_result.plan.bandOfCourse.size()))
        return false;
    const QString name = m_problem.courseName(course);
    const int band = m_result.plan.bandOfCourse[std::size_t(course)];
    auto& rules = m_problem.rules;
    const std::size_t before = rules.size();
    // Any earlier "Kurs in Schiene" for the course goes: a course is pinned to one band.
    rules.erase(std::remove_if(rules.begin(), rules.end(),
                    [&](const planning::Rule& r) { return r.kind == RuleKind::CourseInBand && m_problem.courseByName(r.a) == course; }),
        rules.end());
    // Written as the coordinator reads it: index 0 becomes "1". The plan already has the course
    // there, so it is not emptied.
    if (pin)
        rules.push_back({ RuleKind::CourseInBand, name, QString::number(band + 1), {} });
    // There was no rule to remove, so nothing has changed and no undo step may be made.
    if (!pin && rules.size() == before)
        return false;
    problemEdited(false);
    recordChange(pin ? QStringLiteral("%1 in Schiene %2 festhalten").arg(name).arg(band + 1)
                     : QStringLiteral("%1 lösen").arg(name));
    return true;
}

bool PlanningTab::chooseVariant(int index)
{
    if (m_run->isRunning() || index < 0 || index >= int(m_variants.size()))
        return false;
    const planning::Variant& variant = m_variants[std::size_t(index)];
    // Variants outlive a change of the course numbers, so one may come from a problem with more or
    // fewer courses. Its indices would then point at other courses or at none.
    if (variant.plan.bandOfCourse.size() != std::size_t(m_problem.courseCount()))
        return false;
    m_result.plan = variant.plan;
    // The seed follows the plan shown, because the exports pass both on together.
    m_seed = variant.seed;
    problemEdited(false);
    recordChange(QStringLiteral("Variante „%1“ übernehmen").arg(variant.name));
    return true;
}

bool PlanningTab::movePupil(int pupil, int choice, int course)
{
    Plan& plan = m_result.plan;
    if (m_run->isRunning() || plan.empty() || pupil < 0 || pupil >= int(m_problem.pupils.size()) || choice < 0
        || choice >= int(m_problem.pupils[std::size_t(pupil)].choices.size()) || course < 0
        || course >= m_problem.courseCount())
        return false;
    const planning::Pupil& who = m_problem.pupils[std::size_t(pupil)];
    auto& placed = plan.courseOfChoice[std::size_t(pupil)];
    // Only a parallel course of the offer he chose will do, and moving him to where he already is
    // would make an empty undo step.
    if (m_problem.offerOfCourse(course) != who.choices[std::size_t(choice)] || placed[std::size_t(choice)] == course)
        return false;
    // One course a band: the new course's band must be free of his other courses.
    const int band = plan.bandOfCourse[std::size_t(course)];
    // The choice being moved is left out, since its old course frees its band: from one course in
    // Schiene 2 to a parallel one also in Schiene 2 is allowed. Negative entries are unplaced
    // choices and occupy no band.
    for (int j = 0; j < int(placed.size()); ++j)
        if (j != choice && placed[std::size_t(j)] >= 0 && plan.bandOfCourse[std::size_t(placed[std::size_t(j)])] == band)
            return false;
    // Works the same for a choice that was not placed before: its negative entry is replaced, and
    // the next measuring counts one Nichtwahl less.
    placed[std::size_t(choice)] = course;
    problemEdited(false);
    recordChange(QStringLiteral("%1 in %2").arg(who.name, m_problem.courseName(course)));
    return true;
}

bool PlanningTab::pinPupil(int pupil, int choice, bool pin)
{
    const Plan& plan = m_result.plan;
    if (m_run->isRunning() || plan.empty() || pupil < 0 || pupil >= int(m_problem.pupils.size()) || choice < 0
        || choice >= int(m_problem.pupils[std::size_t(pupil)].choices.size()))
        return false;
    const planning::Pupil& who = m_problem.pupils[std::size_t(pupil)];
    const int offer = who.choices[std::size_t(choice)];
    const int course = plan.courseOfChoice[std::size_t(pupil)][std::size_t(choice)];
    // A choice without a course has nothing it could be held to. Releasing is still allowed, as a
    // rule may exist that the plan does not follow.
    if (pin && course < 0)
        return false;
    auto& rules = m_problem.rules;
    const std::size_t before = rules.size();
    // A pupil is held to one course of a subject: an earlier pin of the same choice goes.
    rules.erase(std::remove_if(rules.begin(), rules.end(),
                    [&](const planning::Rule& r) {
                        // A text that names no course gives a negative number and is left alone.
                        // With a pin to one Deutsch course, pinning a parallel one removes the old
                        // rule, while the pupil's pins in other subjects stay.
                        const int named = m_problem.courseByName(r.b);
                        return r.kind == RuleKind::PupilInCourse && r.a.trimmed().compare(who.name, Qt::CaseInsensitive) == 0
                            && named >= 0 && m_problem.offerOfCourse(named) == offer;
                    }),
        rules.end());
    if (pin)
        rules.push_back({ RuleKind::PupilInCourse, who.name, m_problem.courseName(course), {} });
    // Nothing was removed, so nothing is recorded.
    if (!pin && rules.size() == before)
        return false;
    problemEdited(false);
    recordChange(pin ? QStringLiteral("%1 in %2 festhalten").arg(who.name, m_problem.courseName(course))
                     : QStringLiteral("%1 lösen").arg(who.name));
    return true;
}

void PlanningTab::showPupil(int pupil)
{
    if (pupil < 0 || pupil >= int(m_problem.pupils.size()) || m_result.plan.empty())
        return;
    auto* dialog = new QDialog(this);
    // The view is not modal, so several can stay open beside the tab. Closing deletes it, and with
    // it the connection to resultChanged below, which has the dialog as its context.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("pupilView"));
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(dialog);
    // fillPupilView finds the heading and the table again by these object names, so a name changed
    // here has to be changed there too.
    heading->setObjectName(QStringLiteral("pupilHeading"));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* table = new QTableWidget(dialog);
    table->setObjectName(QStringLiteral("pupilCourses"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    layout->addWidget(table, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The view follows every change of the plan (a move here, an undo, a "Blocken").
    connect(this, &PlanningTab::resultChanged, dialog, [this, dialog, pupil] { fillPupilView(dialog, pupil); });
    fillPupilView(dialog, pupil);
    dialog->resize(720, 460);
    dialog->show();
}

void PlanningTab::fillPupilView(QDialog* dialog, int pupil)
{
    auto* heading = dialog->findChild<QLabel*>(QStringLiteral("pupilHeading"));
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("pupilCourses"));
    // This runs at every resultChanged while the view is open. The year may have been replaced or
    // the plan emptied since then, so the pupil's index is checked each time and the view can fall
    // back to a short notice.
    if (pupil >= int(m_problem.pupils.size()) || m_result.plan.empty()
        || m_result.plan.courseOfChoice.size() != m_problem.pupils.size()) {
        heading->setText(QStringLiteral("Kein Plan für diesen Schüler."));
        table->setRowCount(0);
        return;
    }
    const planning::Pupil& who = m_problem.pupils[std::size_t(pupil)];
    const Plan& plan = m_result.plan;
    const auto& placed = plan.courseOfChoice[std::size_t(pupil)];
    dialog->setWindowTitle(QStringLiteral("Schüler %1").arg(who.name));
    int missing = 0;
    // A negative entry is a choice without a course; the comparison adds 1 for each.
    for (int k : placed)
        missing += k < 0;
    heading->setText(QStringLiteral("<b>%1</b>: %2 Wahlen, %3 Nichtwahlen. Ein anderer Kurs desselben Fachs wird "
                                    "in der Spalte „Kurs“ gewählt; „festhalten“ macht daraus eine Regel „Schüler in Kurs“.")
                         .arg(who.name.toHtmlEscaped())
                         .arg(placed.size())
                         .arg(missing));
    // Rows by band, the Nichtwahlen last.
    std::vector<int> order(placed.size());
    std::iota(order.begin(), order.end(), 0);
    // The 1000 ranks unplaced choices behind the placed ones: bands 2, none and 0 are listed as 0,
    // 2 and none. The sort is stable, so several Nichtwahlen stay in the order of the choices.
    const auto bandOf = [&](int j) { return placed[std::size_t(j)] < 0 ? 1000 : plan.bandOfCourse[std::size_t(placed[std::size_t(j)])]; };
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return bandOf(x) < bandOf(y); });
    // Clearing also removes the headers, so they are set again each time.
    table->clear();
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({ QStringLiteral("Schiene"), QStringLiteral("Fach"), QStringLiteral("Kursart"),
        QStringLiteral("Kurs"), QStringLiteral("Festhalten / Grund") });
    table->setRowCount(int(order.size()));
    const bool idle = !m_run->isRunning();
    for (int row = 0; row < int(order.size()); ++row) {
        // The row follows the sorted order, but names, moves and pins need the number of the
        // choice, which is j.
        const int j = order[std::size_t(row)];
        const int offer = who.choices[std::size_t(j)];
        const planning::Offer& o = m_problem.offers[std::size_t(offer)];
        const int course = placed[std::size_t(j)];
        table->setItem(row, 0, new QTableWidgetItem(course < 0 ? QStringLiteral("–") : QString::number(bandOf(j) + 1)));
        table->setItem(row, 1, new QTableWidgetItem(o.subject));
        table->setItem(row, 2, new QTableWidgetItem(o.kursart));
        // The parallel courses he can take: in the band of this choice or in a band he has free.
        auto* courses = new QComboBox(table);
        courses->setObjectName(QStringLiteral("pupilCourse%1").arg(j));
        if (course < 0)
            courses->addItem(QStringLiteral("– nicht gesetzt –"), -1);
        // The courses of one offer have consecutive numbers: with 7 as the first and three courses
        // they are 7, 8 and 9.
        for (int k = m_problem.firstCourse(offer); k < m_problem.firstCourse(offer) + o.courses; ++k) {
            const int band = plan.bandOfCourse[std::size_t(k)];
            // The same test as in movePupil, so the box offers only courses that the move will
            // accept; the present course is listed in any case.
            bool free = true;
            for (int other = 0; other < int(placed.size()); ++other)
                if (other != j && placed[std::size_t(other)] >= 0 && plan.bandOfCourse[std::size_t(placed[std::size_t(other)])] == band)
                    free = false;
            if (free || k == course)
                courses->addItem(QStringLiteral("%1 (Schiene %2)").arg(m_problem.courseName(k)).arg(band + 1), k);
        }
        // An unplaced choice has the course -1 and finds the entry "nicht gesetzt", which carries
        // -1 as its data.
        courses->setCurrentIndex(courses->findData(course));
        // With a single entry there is nothing to choose.
        courses->setEnabled(idle && courses->count() > 1);
        // activated comes only from the coordinator's own choice, not from setCurrentIndex above,
        // so filling the view moves nobody. Choosing "nicht gesetzt" has a negative target and
        // does nothing.
        connect(courses, &QComboBox::activated, this, [this, pupil, j, courses](int index) {
            const int target = courses->itemData(index).toInt();
            if (target >= 0)
                // The view is filled anew by the change; the box goes with it, after this call.
                QMetaObject::invokeMethod(this, [this, pupil, j, target] { movePupil(pupil, j, target); }, Qt::QueuedConnection);
        });
        table->setCellWidget(row, 3, courses);
        if (course < 0) {
            const QString reason = planning::unplacedReason(m_model, plan, pupil, j);
            auto* item = new QTableWidgetItem(reason);
            item->setToolTip(reason);
            table->setItem(row, 4, item);
        } else {
            auto* pin = new QCheckBox(QStringLiteral("festhalten"), table);
            pin->setObjectName(QStringLiteral("pupilPin%1").arg(j));
            bool pinned = false;
            // Compares as pinPupil does, without regard to case, but for this very course: a pin
            // to a parallel course leaves the box unchecked.
            for (const planning::Rule& r : m_problem.rules)
                pinned |= r.kind == RuleKind::PupilInCourse && r.a.trimmed().compare(who.name, Qt::CaseInsensitive) == 0
                    && m_problem.courseByName(r.b) == course;
            // Set before the signal is connected, or filling the view would itself pin the pupil.
            pin->setChecked(pinned);
            pin->setEnabled(idle);
            // Queued for the same reason as the move above: the pin redraws the view and replaces
            // this box, which must first have finished its own signal.
            connect(pin, &QCheckBox::toggled, this, [this, pupil, j](bool on) {
                QMetaObject::invokeMethod(this, [this, pupil, j, on] { pinPupil(pupil, j, on); }, Qt::QueuedConnection);
            });
            table->setCellWidget(row, 4, pin);
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
}

void PlanningTab::bandPlanMenu(const QPoint& position)
{
    const QModelIndex index = m_ui->bandPlanView->indexAt(position);
    // An invalid index also yields 0 here, which is a real course, so the validity is tested as
    // well; a negative number is a cell without a course.
    const int course = index.data(BandPlanModel::CourseRole).toInt();
    if (!index.isValid() || course < 0)
        return;
    QMenu menu(this);
    const bool pinned = isPinned(course);
    const int band = m_result.plan.bandOfCourse[std::size_t(course)] + 1;
    QAction* pin = menu.addAction(pinned ? QStringLiteral("%1 nicht mehr festhalten").arg(m_problem.courseName(course))
                                         : QStringLiteral("%1 in Schiene %2 festhalten").arg(m_problem.courseName(course)).arg(band));
    pin->setEnabled(!m_run->isRunning());
    QAction* pupils = menu.addAction(QStringLiteral("Schüler des Kurses …"));
    QAction* chosen = menu.exec(m_ui->bandPlanView->viewport()->mapToGlobal(position));
    // A menu closed without a choice returns null and matches neither action.
    if (chosen == pin)
        pinCourse(course, !pinned);
    else if (chosen == pupils)
        showPupilsOfCourse(index);
}

void PlanningTab::compareVariants(int first, int second)
{
    if (first < 0 || second < 0 || first >= int(m_variants.size()) || second >= int(m_variants.size()))
        return;
    const planning::Variant& a = m_variants[std::size_t(first)];
    const planning::Variant& b = m_variants[std::size_t(second)];
    // Both plans are compared under the current problem, so rules or limits changed since the
    // variants were made count for both alike.
    const VariantComparison comparison = compareVariantPlans(m_model, a.plan, b.plan);

    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("variantComparison"));
    dialog->setWindowTitle(QStringLiteral("Varianten vergleichen"));
    auto* layout = new QVBoxLayout(dialog);

    auto* figures = new QTableWidget(int(comparison.rows.size()), 2, dialog);
    figures->setObjectName(QStringLiteral("comparisonFigures"));
    figures->setHorizontalHeaderLabels({ a.name, b.name });
    figures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line a figure, so that all of them fit; a long list of differences has its whole value in the tooltip.
    figures->setWordWrap(false);
    for (int r = 0; r < int(comparison.rows.size()); ++r) {
        const VariantComparison::Row& row = comparison.rows[std::size_t(r)];
        figures->setVerticalHeaderItem(r, new QTableWidgetItem(row.name));
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(c == 0 ? row.first : row.second);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setToolTip(item->text());
            // The better value of a figure in green.
            if (row.better == c + 1) {
                item->setBackground(QColor(0xd8, 0xf0, 0xd8));
                // The background is light whatever the desktop's colours are, so the text is set
                // to black to stay readable under a dark theme.
                item->setForeground(Qt::black);
            }
            figures->setItem(r, c, item);
        }
    }
    figures->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    figures->verticalHeader()->setDefaultSectionSize(figures->fontMetrics().height() + 10);
    // The header, all the rows and a few pixels: the table can show each figure without growing
    // further, and the rest of the dialog goes to the list of courses.
    figures->setMaximumHeight(figures->horizontalHeader()->sizeHint().height()
        + int(comparison.rows.size()) * (figures->fontMetrics().height() + 10) + 4);
    layout->addWidget(figures);

    layout->addWidget(new QLabel(comparison.moved.empty()
            ? QStringLiteral("Alle Kurse liegen in beiden Varianten in denselben Schienen.")
            : QStringLiteral("<b>%1 von %2 Kursen</b> liegen in verschiedenen Schienen (markiert):")
                  .arg(comparison.moved.size())
                  .arg(m_problem.courseCount()),
        dialog));
    auto* courses = new QTableWidget(m_problem.courseCount(), 3, dialog);
    courses->setObjectName(QStringLiteral("comparisonCourses"));
    courses->setHorizontalHeaderLabels({ QStringLiteral("Kurs"), a.name, b.name });
    courses->setEditTriggers(QAbstractItemView::NoEditTriggers);
    courses->verticalHeader()->setVisible(false);
    // The courses that moved first, then the rest, each in course order.
    std::vector<int> order = comparison.moved;
    // Completes the order that begins with the moved courses: of five courses with 1 and 3 moved,
    // the rows become 1, 3, 0, 2 and 4.
    for (int k = 0; k < m_problem.courseCount(); ++k)
        if (std::find(comparison.moved.begin(), comparison.moved.end(), k) == comparison.moved.end())
            order.push_back(k);
    for (int r = 0; r < int(order.size()); ++r) {
        const int k = order[std::size_t(r)];
        // The moved courses fill the first rows, so the row number alone tells whether this one is
        // marked.
        const bool moved = r < int(comparison.moved.size());
        const QString cells[] = { (moved ? QStringLiteral("≠ ") : QString()) + m_problem.courseName(k),
            QStringLiteral("Schiene %1").arg(a.plan.bandOfCourse[std::size_t(k)] + 1),
            QStringLiteral("Schiene %1").arg(b.plan.bandOfCourse[std::size_t(k)] + 1) };
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (moved) {
                item->setBackground(QColor(0xf8, 0xdf, 0xa8));
                item->setForeground(Qt::black);
                item->setToolTip(QStringLiteral("%1 liegt in „%2“ in Schiene %3, in „%4“ in Schiene %5")
                                     .arg(m_problem.courseName(k), a.name)
                                     .arg(a.plan.bandOfCourse[std::size_t(k)] + 1)
                                     .arg(b.name)
                                     .arg(b.plan.bandOfCourse[std::size_t(k)] + 1));
            }
            courses->setItem(r, c, item);
        }
    }
    courses->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    courses->verticalHeader()->setDefaultSectionSize(courses->fontMetrics().height() + 8);
    layout->addWidget(courses, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    for (const auto& [variant, name] : { std::pair { first, a.name }, std::pair { second, b.name } }) {
        QPushButton* take = buttons->addButton(QStringLiteral("„%1“ übernehmen").arg(name), QDialogButtonBox::ActionRole);
        // This is the state when the view opens. The view is not modal and a search may start
        // later, so chooseVariant checks for one again.
        take->setEnabled(!m_run->isRunning());
        connect(take, &QPushButton::clicked, dialog, [this, dialog, variant = variant] {
            chooseVariant(variant);
            dialog->accept();
        });
    }
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->resize(560, 600);
    dialog->show();
}

void PlanningTab::showPupilsOfCourse(const QModelIndex& index)
{
    // Serves the double click as well as the menu, and a cell without a course carries a negative
    // number.
    const int course = index.data(BandPlanModel::CourseRole).toInt();
    if (course < 0 || m_result.plan.empty())
        return;
    // The names are a copy of this moment: unlike the view of a pupil, this one does not follow
    // later changes of the plan.
    QStringList names = pupilsOfCourse(m_problem, m_result.plan, course);
    // Compared by the rules of the locale, which in German put Ä beside A instead of after Z.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    const QString teacher = teachersOfCourses(m_problem)[std::size_t(course)];

    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("coursePupils"));
    dialog->setWindowTitle(QStringLiteral("Kurs %1").arg(m_problem.courseName(course)));
    auto* layout = new QVBoxLayout(dialog);
    QString heading = QStringLiteral("<b>%1</b> in Schiene %2: %3 Schüler")
                          .arg(m_problem.courseName(course))
                          .arg(m_result.plan.bandOfCourse[std::size_t(course)] + 1)
                          .arg(names.size());
    if (!teacher.isEmpty())
        heading += QStringLiteral(", Lehrkraft %1").arg(teacher.toHtmlEscaped());
    layout->addWidget(new QLabel(heading, dialog));
    auto* list = new QListView(dialog);
    // The list is the model's parent, so the model goes when the dialog is closed; a view does not
    // take over a model by itself.
    list->setModel(new QStringListModel(names, list));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->resize(420, 520);
    dialog->show();
}

// ---- rules

void PlanningTab::ruleKindChanged()
{
    // The meanings of the two texts depend on the kind. They are set as placeholders, which
    // addRule also reads to say what is missing.
    const planning::RuleKindInfo& kind = planning::ruleKindInfo(RuleKind(m_ui->ruleKind->currentData().toInt()));
    const QString a = QString::fromUtf8(kind.aMeaning);
    const QString b = QString::fromUtf8(kind.bMeaning);
    m_ui->ruleA->setPlaceholderText(a);
    m_ui->ruleB->setPlaceholderText(b);
    // The fields are narrow: the whole hint on hovering.
    m_ui->ruleA->setToolTip(a);
    m_ui->ruleB->setToolTip(b);
    updateCompleters();
}

void PlanningTab::updateCompleters()
{
    // Called for a new kind and after each edit, because the courses, pupils and bands that are
    // offered change with the problem.
    const planning::RuleKindInfo& kind = planning::ruleKindInfo(RuleKind(m_ui->ruleKind->currentData().toInt()));
    m_completionA->setStringList(namesFor(kind.a, m_problem));
    m_completionB->setStringList(namesFor(kind.b, m_problem));
}

void PlanningTab::addRule()
{
    if (m_run->isRunning() || m_problem.pupils.empty())
        return;
    planning::Rule rule;
    rule.kind = RuleKind(m_ui->ruleKind->currentData().toInt());
    rule.a = m_ui->ruleA->text().trimmed();
    rule.b = m_ui->ruleB->text().trimmed();
    // The message names both texts by the placeholders of the chosen kind, so the coordinator
    // reads what each field expects.
    if (rule.a.isEmpty() || rule.b.isEmpty()) {
        tell(QStringLiteral("Die Regel „%1“ braucht beide Angaben: %2 und %3.")
                 .arg(planning::ruleKindName(rule.kind), m_ui->ruleA->placeholderText(), m_ui->ruleB->placeholderText()));
        return;
    }
    // A rule that names what is not there, or contradicts another, is refused with the reason.
    Problem trial = m_problem;
    trial.rules.push_back(rule);
    // The trial copy keeps m_problem unchanged when the rule is refused. In a problem that already
    // has a fault the rule is let in, since validate could be reporting the old fault instead of
    // this rule.
    if (const QString error = planning::validate(trial); !error.isEmpty() && problemError().isEmpty()) {
        tell(error);
        return;
    }
    m_problem.rules.push_back(rule);
    m_ui->ruleA->clear();
    m_ui->ruleB->clear();
    // The plan stays although it may break the new rule; it is measured again under it, and the
    // next search takes the rule into account.
    problemEdited(false);
    recordChange(QStringLiteral("Regel „%1;%2;%3“").arg(planning::ruleKindName(rule.kind), rule.a, rule.b));
    // Last, because problemEdited puts the view back to its old place; the new rule stands at the
    // end of the list.
    m_ui->rulesView->scrollToBottom();
}

void PlanningTab::removeRules()
{
    if (m_run->isRunning())
        return;
    std::vector<int> rows;
    for (const QModelIndex& index : m_ui->rulesView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty())
        return;
    // From the last row up, so that erasing does not shift rows still to go: with 1 and 3
    // selected, 3 goes first and 1 still means the same rule. The view has no sorting proxy, so
    // its rows are the indices of the rules.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        m_problem.rules.erase(m_problem.rules.begin() + row);
    problemEdited(false);
    recordChange(rows.size() == 1 ? QStringLiteral("Regel entfernen") : QStringLiteral("%1 Regeln entfernen").arg(rows.size()));
}

// ---- files

QString PlanningTab::saveKursplanTo(const QString& path)
{
    if (const QString error = planning::saveKursplan(planning::Kursplan { m_problem, m_result.plan, m_variants }, path);
        !error.isEmpty())
        return error;
    // Only after the file was written. setClean can signal while the variants still count as
    // unsaved, so their flag follows, and the last signal gives the window the final answer.
    m_undo->setClean();
    m_variantsSaved = true;
    emit unsavedChanged(false);
    return {};
}

QString PlanningTab::openKursplanFrom(const QString& path)
{
    if (m_run->isRunning())
        return QStringLiteral("Die Suche läuft noch.");
    planning::Kursplan kursplan;
    QString error;
    // Read into a local Kursplan: a file that cannot be read leaves the year on the screen as it
    // is.
    if (!planning::openPlan(path, kursplan, error))
        return error;
    setProblem(std::move(kursplan.problem), path, std::move(kursplan.plan), std::move(kursplan.variants));
    return {};
}

QString PlanningTab::readChoicesFrom(const QString& path)
{
    if (m_run->isRunning())
        return QStringLiteral("Die Suche läuft noch.");
    QByteArray bytes;
    QString error;
    if (!planning::readInputFile(path, bytes, error))
        return error;
    // Starts from an empty problem, so the rules and courses of the earlier year do not carry
    // over. The largest size and the bands come from the form, as in setCollection.
    Problem problem;
    if (!planning::readChoices(bytes, QFileInfo(path).fileName(), problem, error))
        return error;
    problem.largestSize = m_ui->largestSpin->value();
    planning::proposeCourses(problem, proposalSize(problem.largestSize));
    problem.bands = m_ui->bandsSpin->value();
    setProblem(std::move(problem), path);
    return {};
}

// A CSV of the course plan or of rules read into a copy of the problem; "" or the German reason.
QString PlanningTab::readIntoProblem(const QString& path,
    const std::function<bool(const QByteArray&, const QString&, Problem&, QString&)>& reader, Problem& problem) const
{
    if (m_run->isRunning())
        return QStringLiteral("Die Suche läuft noch.");
    if (m_problem.pupils.empty())
        return QStringLiteral("Es sind keine Wahlen geladen.");
    QByteArray bytes;
    QString error;
    if (!planning::readInputFile(path, bytes, error))
        return error;
    // The reader works on a copy. If it finds a fault halfway through the file, the lines it has
    // already applied do not reach the tab.
    problem = m_problem;
    if (!reader(bytes, QFileInfo(path).fileName(), problem, error))
        return error;
    return {};
}

QString PlanningTab::readCoursesFrom(const QString& path)
{
    Problem problem;
    if (const QString error = readIntoProblem(path, planning::readCourses, problem); !error.isEmpty())
        return error;
    // Compared before m_problem is replaced. A file that changes only limits keeps the plan; one
    // that turns the course numbers 2 and 1 into 2 and 2 voids it. A different number of offers
    // also counts as unequal.
    const bool sameCourses = std::equal(problem.offers.begin(), problem.offers.end(), m_problem.offers.begin(),
        m_problem.offers.end(), [](const planning::Offer& x, const planning::Offer& y) { return x.courses == y.courses; });
    m_problem = std::move(problem);
    problemEdited(!sameCourses);
    recordChange(QStringLiteral("Kurse aus %1").arg(QFileInfo(path).fileName()));
    return {};
}

QString PlanningTab::readRulesFrom(const QString& path)
{
    Problem problem;
    if (const QString error = readIntoProblem(path, planning::readRules, problem); !error.isEmpty())
        return error;
    // A rule that names what is not there is refused with the reason, as one typed in.
    if (const QString invalid = planning::validate(problem); !invalid.isEmpty() && problemError().isEmpty())
        return invalid;
    // Counted before the next line replaces m_problem: with 4 rules before and 7 after, the step
    // is named "3 Regeln aus" and the file.
    const std::size_t added = problem.rules.size() - m_problem.rules.size();
    m_problem = std::move(problem);
    problemEdited(false);
    recordChange(QStringLiteral("%1 Regeln aus %2").arg(added).arg(QFileInfo(path).fileName()));
    return {};
}

QString PlanningTab::exportCsvTo(const QString& folder) const
{
    if (m_result.plan.empty())
        return QStringLiteral("Es gibt noch keinen Plan.");
    if (!QDir().mkpath(folder))
        return QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(folder));
    // One file for each table, named after it. The first failure ends the export, and the files
    // written before it stay in the folder.
    for (const evaluation::Table& table : planning::planTables(m_model, m_result, m_seed))
        if (const QString error = evaluation::writeFile(QDir(folder).filePath(table.name + QStringLiteral(".csv")),
                evaluation::csvBytes(table));
            !error.isEmpty())
            return error;
    return {};
}

QString PlanningTab::exportUntisTo(const QString& folder) const
{
    if (m_result.plan.empty())
        return QStringLiteral("Es gibt noch keinen Plan.");
    // All the target names are checked against the loaded source before the first file is written,
    // so a refusal leaves the folder untouched.
    for (const QString& name : planning::untisFileNames())
        if (const QString refusal = evaluation::sameFileRefusal(QDir(folder).filePath(name), m_source); !refusal.isEmpty())
            return refusal;
    return planning::writeUntis(m_problem, m_result.plan, folder);
}

QString PlanningTab::exportXlsxTo(const QString& path) const
{
    if (m_result.plan.empty())
        return QStringLiteral("Es gibt noch keinen Plan.");
    // Three outcomes share the returned text: an error, a note about what was cut, or nothing.
    // fileAction shows the first two as a warning and only the last as success.
    const evaluation::XlsxResult result = evaluation::writeXlsx(planning::planTables(m_model, m_result, m_seed), path);
    if (!result.error.isEmpty())
        return result.error;
    // Written, but not all of it: the coordinator must know before handing the workbook on.
    return evaluation::xlsxCutNotes(result).join(QLatin1Char('\n'));
}

QString PlanningTab::exportPdfTo(const QString& path) const
{
    if (m_result.plan.empty())
        return QStringLiteral("Es gibt noch keinen Plan.");
    // Only the file's name goes into the PDF, not the folders it lies in.
    return planning::writePlanPdf(m_model, m_result, QFileInfo(m_source).fileName(), path);
}

void PlanningTab::tell(const QString& text)
{
    m_dialogs.warn(this, text);
}

// What worked is said in the tab's status line, not in a box the coordinator has to close.
void PlanningTab::confirm(const QString& text)
{
    m_ui->statusLabel->setText(text);
    m_ui->statusLabel->setToolTip(text);
}

QString PlanningTab::startFolder() const
{
    // The last path chosen comes first, then the folder of the loaded source, then the home
    // folder. A folder kept as "folder/." gives the folder itself here, where the bare name would
    // give its parent.
    if (!m_lastPath.isEmpty())
        return QFileInfo(m_lastPath).path();
    if (!m_source.isEmpty())
        return QFileInfo(m_source).path();
    return QDir::homePath();
}

// The common course of the file buttons: ask for a path, run the action on it, and show its text
// as a warning or, if that is empty, confirm in the status line.
void PlanningTab::fileAction(const PathRequest& request, const std::function<QString(const QString&)>& action, const QString& done)
{
    PathRequest asked = request;
    // A suggested name is placed in the start folder, so "kursplan.txt" becomes a full path there;
    // without a name the dialog simply opens in that folder.
    asked.suggested = request.suggested.isEmpty() ? startFolder() : QDir(startFolder()).filePath(request.suggested);
    const QString path = m_dialogs.choosePath(this, asked);
    if (path.isEmpty())
        return;
    // A folder is remembered as a file in it, so that the next dialog starts inside it.
    m_lastPath = request.kind == PathKind::Folder ? QDir(path).filePath(QStringLiteral(".")) : path;
    // The path is remembered before the action runs, so after a failure the next dialog opens in
    // the same folder.
    const QString outcome = action(path);
    // An export that was written but had to leave something out says so, as a warning.
    if (!outcome.isEmpty())
        tell(outcome);
    else
        confirm(QStringLiteral("%1: %2").arg(done, QDir::toNativeSeparators(path)));
}

} // namespace fw::coordinator
