#include "coordinator/PlanningTab.h"

#include "coordinator/PlanningModels.h"
#include "evaluation/export.h"
#include "planning/collection.h"
#include "planning/export.h"
#include "planning/input.h"
#include "planning/kursplan.h"
#include "planning/untis.h"
#include "ui_PlanningTab.h"

#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QScrollBar>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>

namespace fw::coordinator {

using namespace fw::evaluation;

using planning::Plan;
using planning::Problem;
using planning::RuleKind;
using planning::Snapshot;
using planning::Verdict;

// Between the search's thread and the window: the latest state the planner reported, and whether the
// window has been told of it yet. Only the latest counts, so a fast series of better plans costs the
// window one redraw, not one each.
struct PlanningTab::Mailbox {
    std::mutex mutex;
    std::optional<Snapshot> latest;
    std::atomic<bool> posted { false };
    QString error; // set when the search failed
};

namespace {
    constexpr RuleKind RuleKinds[] = { RuleKind::CourseInBand, RuleKind::CourseNotInBand, RuleKind::KursartInBands,
        RuleKind::CoursesTogether, RuleKind::CoursesApart, RuleKind::PupilInCourse, RuleKind::PupilNotInCourse,
        RuleKind::MostPerBand, RuleKind::Teacher };

    QString decimal(double value)
    {
        return QLocale(QLocale::German, QLocale::Germany).toString(value, 'f', 1);
    }

    // "2, 1, 1, 0" with at most `shown` entries.
    QString differencesText(const std::vector<int>& differences)
    {
        if (differences.empty())
            return QStringLiteral("–");
        constexpr std::size_t Shown = 8;
        QStringList parts;
        for (std::size_t i = 0; i < std::min(Shown, differences.size()); ++i)
            parts.append(QString::number(differences[i]));
        if (differences.size() > Shown)
            parts.append(QStringLiteral("…"));
        return parts.join(QStringLiteral(", "));
    }

    void prepareView(QTableView* view)
    {
        view->setAlternatingRowColors(true);
        view->setWordWrap(false);
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
        view->horizontalHeader()->setHighlightSections(false);
        view->horizontalHeader()->setStretchLastSection(true);
    }
} // namespace

PlanningTab::PlanningTab(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::PlanningTab>())
    , m_courses(new CoursePlanModel(this))
    , m_rules(new RulesModel(this))
    , m_bandPlan(new BandPlanModel(this))
    , m_unplaced(new UnplacedModel(this))
    , m_coursesSorted(new QSortFilterProxyModel(this))
    , m_unplacedSorted(new QSortFilterProxyModel(this))
    , m_completionA(new QStringListModel(this))
    , m_completionB(new QStringListModel(this))
{
    m_ui->setupUi(this);
    for (QTableView* view : { m_ui->coursesView, m_ui->rulesView, m_ui->bandPlanView, m_ui->unplacedView })
        prepareView(view);

    m_coursesSorted->setSourceModel(m_courses);
    m_coursesSorted->setSortLocaleAware(true);
    m_ui->coursesView->setModel(m_coursesSorted);
    m_ui->coursesView->setSortingEnabled(true);
    m_ui->coursesView->sortByColumn(CoursePlanModel::Subject, Qt::AscendingOrder);
    m_ui->coursesView->verticalHeader()->setVisible(false);
    m_ui->coursesView->horizontalHeader()->setStretchLastSection(false);
    m_ui->coursesView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);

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

    m_unplacedSorted->setSourceModel(m_unplaced);
    m_unplacedSorted->setSortLocaleAware(true);
    m_ui->unplacedView->setModel(m_unplacedSorted);
    m_ui->unplacedView->setSortingEnabled(true);
    m_ui->unplacedView->sortByColumn(-1, Qt::AscendingOrder);
    m_ui->unplacedView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->unplacedView->verticalHeader()->setVisible(false);

    m_ui->splitter->setStretchFactor(0, 0);
    m_ui->splitter->setStretchFactor(1, 2);
    m_ui->splitter->setStretchFactor(2, 3);
    m_ui->resultSplitter->setStretchFactor(0, 1);
    m_ui->resultSplitter->setStretchFactor(1, 1);

    for (RuleKind kind : RuleKinds)
        m_ui->ruleKind->addItem(planning::ruleKindName(kind), int(kind));
    for (auto [edit, model] : { std::pair { m_ui->ruleA, m_completionA }, std::pair { m_ui->ruleB, m_completionB } }) {
        auto* completer = new QCompleter(model, edit);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        edit->setCompleter(completer);
        connect(edit, &QLineEdit::returnPressed, this, &PlanningTab::addRule);
    }
    connect(m_ui->ruleKind, &QComboBox::currentIndexChanged, this, &PlanningTab::ruleKindChanged);
    connect(m_ui->addRuleButton, &QPushButton::clicked, this, &PlanningTab::addRule);
    connect(m_ui->removeRuleButton, &QPushButton::clicked, this, &PlanningTab::removeRules);
    connect(m_ui->rulesView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PlanningTab::updateControls);

    connect(m_courses, &CoursePlanModel::offerChanged, this,
        [this](int, bool coursesChanged) { problemEdited(coursesChanged); });
    connect(m_ui->bandsSpin, &QSpinBox::valueChanged, this, [this](int value) {
        m_problem.bands = value;
        const auto& used = m_result.plan.bandOfCourse;
        problemEdited(std::any_of(used.begin(), used.end(), [value](int band) { return band >= value; }));
    });
    connect(m_ui->proposeButton, &QPushButton::clicked, this, [this] {
        planning::proposeCourses(m_problem, m_ui->largestSpin->value());
        problemEdited(true);
    });
    // The drop is handled after the view has finished its drag, so the model is not reset under it.
    connect(m_bandPlan, &BandPlanModel::courseDropped, this, [this](int course, int band) { moveCourse(course, band); },
        Qt::QueuedConnection);
    connect(bands, &QTableView::doubleClicked, this, &PlanningTab::showPupilsOfCourse);

    connect(m_ui->blockButton, &QPushButton::clicked, this, [this] {
        if (const QString error = startBlocking(); !error.isEmpty())
            tell(error);
    });
    connect(m_ui->stopButton, &QPushButton::clicked, this, &PlanningTab::stopBlocking);
    connect(&m_watcher, &QFutureWatcher<Snapshot>::finished, this, &PlanningTab::blockingFinished);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &PlanningTab::saveClicked);
    connect(m_ui->openButton, &QPushButton::clicked, this, &PlanningTab::openClicked);
    connect(m_ui->choicesButton, &QPushButton::clicked, this, &PlanningTab::choicesClicked);
    connect(m_ui->csvButton, &QPushButton::clicked, this, &PlanningTab::csvClicked);
    connect(m_ui->xlsxButton, &QPushButton::clicked, this, &PlanningTab::xlsxClicked);
    connect(m_ui->pdfButton, &QPushButton::clicked, this, &PlanningTab::pdfClicked);
    connect(m_ui->untisButton, &QPushButton::clicked, this, &PlanningTab::untisClicked);
    m_ui->xlsxButton->setVisible(xlsxAvailable());

    m_courses->setProblem(&m_problem);
    m_rules->setProblem(&m_problem);
    m_problem.bands = m_ui->bandsSpin->value();
    ruleKindChanged();
    showProblem();
}

PlanningTab::~PlanningTab()
{
    // The search calls back into this object: it must have ended before the object goes.
    if (m_planner)
        m_planner->cancel();
    m_watcher.waitForFinished();
}

bool PlanningTab::isRunning() const
{
    return m_running;
}

void PlanningTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_fitPending)
        fitCoursePlan();
}

void PlanningTab::setCollection(const Collection& collection, const QString& source)
{
    Problem problem = planning::problemFromCollection(collection);
    planning::proposeCourses(problem, m_ui->largestSpin->value());
    problem.bands = m_ui->bandsSpin->value();
    setProblem(std::move(problem), source);
}

void PlanningTab::setProblem(Problem problem, const QString& source, Plan plan)
{
    if (m_running) {
        // A new year ends the search of the old one; its result no longer matters.
        m_planner->cancel();
        m_watcher.waitForFinished();
        m_running = false;
        m_planner.reset();
        m_mailbox.reset();
        emit runningChanged(false);
    }
    m_problem = std::move(problem);
    m_source = source;
    m_result = Snapshot {};
    m_result.plan = std::move(plan);
    {
        const QSignalBlocker blocker(m_ui->bandsSpin);
        m_ui->bandsSpin->setValue(m_problem.bands);
    }
    m_problem.bands = m_ui->bandsSpin->value();
    // A plan must fit its problem, bands included: the measures index by band.
    if (!m_result.plan.empty() && (int(m_result.plan.bandOfCourse.size()) != m_problem.courseCount()
            || m_result.plan.courseOfChoice.size() != m_problem.pupils.size()
            || std::any_of(m_result.plan.bandOfCourse.begin(), m_result.plan.bandOfCourse.end(),
                [&](int band) { return band < 0 || band >= m_problem.bands; })))
        m_result.plan = {};
    m_ui->sourceLabel->setText(source.isEmpty() ? QStringLiteral("Keine Wahlen geladen")
                                                : QStringLiteral("%1: %2 Schüler, %3 Fächer und Kursarten")
                                                      .arg(QDir::toNativeSeparators(source))
                                                      .arg(m_problem.pupils.size())
                                                      .arg(m_problem.offers.size()));
    m_ui->sourceLabel->setToolTip(m_ui->sourceLabel->text()); // cut at the window's edge when long
    m_courses->setProblem(&m_problem);
    m_rules->setProblem(&m_problem);
    m_ui->rulesView->resizeColumnsToContents();
    updateCompleters();
    showProblem();
    fitCoursePlan();
}

// The course plan takes the width its columns need, the rules and the figures share the rest; the band
// plan below takes the height of its bands, up to half the tab.
void PlanningTab::fitCoursePlan()
{
    QTableView* view = m_ui->coursesView;
    view->resizeColumnsToContents();
    int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width() + 4;
    for (int c = 0; c < m_coursesSorted->columnCount(); ++c)
        width += view->columnWidth(c);
    // Before the tab is first shown its size means nothing; the first show fits it again.
    m_fitPending = !isVisible();
    const int total = m_ui->splitter->width();
    if (total > width) {
        const int rest = total - width;
        m_ui->splitter->setSizes({ width, rest / 3, rest - rest / 3 });
    }
    QTableView* bands = m_ui->bandPlanView;
    const int bandsHeight = m_ui->bandPlanHeading->sizeHint().height() + 2 * bands->frameWidth()
        + bands->horizontalHeader()->sizeHint().height() + bands->horizontalScrollBar()->sizeHint().height()
        + m_problem.bands * bands->verticalHeader()->defaultSectionSize() + 12;
    const int height = m_ui->resultSplitter->height();
    if (height > 0) {
        const int lower = std::min(bandsHeight, height / 2);
        m_ui->resultSplitter->setSizes({ height - lower, lower });
    }
}

// Everything that follows from the problem: its faults, its bounds, and the figures of the plan shown.
void PlanningTab::showProblem()
{
    m_problemError = m_problem.pupils.empty() ? QString() : planning::validate(m_problem);
    m_result.bounds = planning::computeBounds(m_problem);
    remeasure();
}

void PlanningTab::problemEdited(bool planVoid)
{
    if (planVoid)
        m_result.plan = {};
    // What the search proved was about the problem as it was.
    m_result.verdict = Verdict::Open;
    m_result.reason.clear();
    m_courses->reload();
    m_rules->reload();
    m_ui->rulesView->resizeColumnsToContents();
    updateCompleters();
    showProblem();
}

// The figures and verdict of the plan shown, after the problem or the plan changed by hand.
void PlanningTab::remeasure()
{
    Snapshot& r = m_result;
    if (!r.plan.empty() && m_problemError.isEmpty()) {
        r.figures = planning::measure(m_problem, r.plan);
        // "unlösbar" speaks of every plan of this problem, so it stays; anything else is measured anew.
        if (r.verdict != Verdict::Unsolvable || r.bounds.unsolvable)
            r.verdict = r.bounds.unsolvable ? Verdict::Unsolvable
                : planning::meetsBounds(r.figures, r.bounds) ? Verdict::Optimal
                                                             : Verdict::Open;
        if (r.bounds.unsolvable)
            r.reason = r.bounds.unsolvableReason;
    } else {
        r.figures = {};
        r.verdict = Verdict::Open;
        r.reason.clear();
    }
    showResult();
}

void PlanningTab::showResult()
{
    m_bandPlan->setPlan(&m_problem, &m_result.plan);
    m_unplaced->setPlan(&m_problem, &m_result.plan);
    m_ui->unplacedHeading->setText(m_result.plan.empty()
            ? QStringLiteral("<b>Nichtwahlen</b>")
            : QStringLiteral("<b>Nichtwahlen</b> (%1)").arg(m_unplaced->rowCount()));
    showFigures();
    updateControls();
    emit resultChanged();
}

void PlanningTab::showFigures()
{
    const Snapshot& r = m_result;
    const planning::Bounds& b = r.bounds;
    const bool planned = !r.plan.empty();
    QString html;
    const auto escaped = [](const QString& text) { return text.toHtmlEscaped(); };

    QString status;
    if (m_problem.pupils.empty())
        status = QStringLiteral("Noch keine Wahlen: eine Sammeldatei, eine CSV-Datei der Wahlen oder einen Kursplan öffnen.");
    else if (!m_problemError.isEmpty())
        status = QStringLiteral("<span style='color:#b00000'><b>So nicht planbar:</b> %1</span>").arg(escaped(m_problemError));
    else if (m_running)
        status = QStringLiteral("<b>Blocken läuft</b> seit %1 s (Runde %2) – der beste Plan bisher:")
                     .arg(decimal(r.seconds))
                     .arg(r.rounds);
    else if (!planned)
        status = b.unsolvable
            ? QStringLiteral("<span style='color:#b00000'><b>unlösbar:</b> %1</span>").arg(escaped(b.unsolvableReason))
            : QStringLiteral("Noch kein Plan: „Blocken“ legt die Kurse auf die Schienen.");
    else if (r.verdict == Verdict::Optimal)
        status = QStringLiteral("<span style='color:#006000'><b>optimal</b></span>: kein Plan kann besser sein.");
    else if (r.verdict == Verdict::Unsolvable)
        status = QStringLiteral("<span style='color:#b00000'><b>unlösbar:</b> %1</span> Gezeigt ist der beste gefundene Plan.")
                     .arg(escaped(r.reason));
    else
        status = QStringLiteral("<b>offen</b>: der beste gefundene Plan; ob ein besserer möglich ist, ist nicht gezeigt.");
    html += QStringLiteral("<p>%1</p>").arg(status);

    // Each figure beside what no plan can beat; green where it meets it.
    const auto row = [&](const QString& name, const QString& value, const QString& bound, bool met) {
        const QString shown = !planned ? QStringLiteral("–")
            : met                      ? QStringLiteral("<span style='color:#006000'>%1</span>").arg(value)
                                       : QStringLiteral("<b>%1</b>").arg(value);
        html += QStringLiteral("<tr><td>%1</td><td align='right'>%2</td><td>%3</td></tr>").arg(name, shown, bound);
    };
    html += QStringLiteral("<table cellspacing='0' cellpadding='2'>"
                           "<tr><th align='left'>Kennzahl</th><th align='right'>Plan</th>"
                           "<th align='left'>&nbsp;&nbsp;Schranke</th></tr>");
    const auto bound = [](const QString& text) { return QStringLiteral("&nbsp;&nbsp;") + text; };
    row(QStringLiteral("Regelverstöße"), QString::number(r.figures.rulesBroken), bound(QStringLiteral("0")),
        r.figures.rulesBroken == 0);
    row(QStringLiteral("Nichtwahlen"), QString::number(r.figures.unplaced), bound(QStringLiteral("0")), r.figures.unplaced == 0);
    row(QStringLiteral("Größte Kursdifferenz"), QString::number(r.figures.largestDifference()),
        bound(QString::number(b.largestDifference())), r.figures.largestDifference() <= b.largestDifference());
    row(QStringLiteral("Kursdifferenzen"), differencesText(r.figures.differences), bound(differencesText(b.differences)),
        r.figures.differences == b.differences);
    row(QStringLiteral("Parallele Kurse in einer Schiene"), QString::number(r.figures.sameBand),
        bound(QString::number(b.sameBand)), r.figures.sameBand <= b.sameBand);
    html += QStringLiteral("<tr><td>Schienen</td><td align='right'>%1</td><td>%2</td></tr>")
                .arg(m_problem.bands)
                .arg(bound(QStringLiteral("mindestens %1%2")
                               .arg(b.bands)
                               .arg(b.bandsReason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(escaped(b.bandsReason)))));
    if (planned || m_running) {
        QString time = QStringLiteral("%1 s").arg(decimal(r.seconds));
        if (r.secondsToAllPlaced >= 0)
            time += QStringLiteral(", alle Wahlen gesetzt nach %1 s").arg(decimal(r.secondsToAllPlaced));
        html += QStringLiteral("<tr><td>Suchzeit</td><td colspan='2' align='left'>%1</td></tr>").arg(time);
    }
    html += QStringLiteral("</table>");

    if (planned && r.figures.rulesBroken > 0 && m_problemError.isEmpty()) {
        const QStringList broken = planning::brokenRules(m_problem, r.plan);
        constexpr int Shown = 4;
        QStringList lines;
        for (int i = 0; i < std::min<int>(Shown, int(broken.size())); ++i)
            lines.append(escaped(broken[i]));
        if (broken.size() > Shown)
            lines.append(QStringLiteral("… und %1 weitere").arg(broken.size() - Shown));
        html += QStringLiteral("<p style='color:#b00000'>Verletzte Regeln: %1</p>").arg(lines.join(QStringLiteral("; ")));
    }
    m_ui->figuresLabel->setText(html);
}

void PlanningTab::updateControls()
{
    const bool idle = !m_running;
    const bool loaded = !m_problem.pupils.empty();
    const bool planned = !m_result.plan.empty();
    m_ui->blockButton->setEnabled(idle && loaded);
    m_ui->stopButton->setEnabled(m_running);
    for (QWidget* w : std::initializer_list<QWidget*> { m_ui->openButton, m_ui->choicesButton, m_ui->bandsSpin,
             m_ui->largestSpin, m_ui->secondsSpin, m_ui->seedSpin, m_ui->ruleKind, m_ui->ruleA, m_ui->ruleB })
        w->setEnabled(idle);
    m_ui->proposeButton->setEnabled(idle && loaded);
    m_ui->addRuleButton->setEnabled(idle && loaded);
    m_ui->removeRuleButton->setEnabled(idle && m_ui->rulesView->selectionModel()->hasSelection());
    m_ui->saveButton->setEnabled(idle && loaded);
    for (QWidget* w : { m_ui->csvButton, m_ui->xlsxButton, m_ui->pdfButton, m_ui->untisButton })
        w->setEnabled(idle && planned);
    m_courses->setEditable(idle);
    m_bandPlan->setMovable(idle);
}

QString PlanningTab::startBlocking()
{
    if (m_running)
        return {};
    if (m_problem.pupils.empty())
        return QStringLiteral("Es sind keine Wahlen geladen.");
    if (!m_problemError.isEmpty())
        return m_problemError;
    planning::Settings settings;
    settings.seconds = m_ui->secondsSpin->value();
    settings.seed = quint64(m_ui->seedSpin->value());
    m_seed = settings.seed;
    m_planner = std::make_shared<planning::Planner>(m_problem, settings);
    m_mailbox = std::make_shared<Mailbox>();
    m_running = true;

    auto planner = m_planner;
    auto mailbox = m_mailbox;
    m_watcher.setFuture(QtConcurrent::run([this, planner, mailbox] {
        try {
            return planner->run([this, mailbox](const Snapshot& snapshot) {
                {
                    const std::lock_guard lock(mailbox->mutex);
                    mailbox->latest = snapshot;
                }
                if (!mailbox->posted.exchange(true))
                    QMetaObject::invokeMethod(this, &PlanningTab::takeSnapshot, Qt::QueuedConnection);
            });
        } catch (const std::exception& error) {
            const std::lock_guard lock(mailbox->mutex);
            mailbox->error = QString::fromUtf8(error.what());
        }
        Snapshot failed;
        failed.finished = true;
        return failed;
    }));
    updateControls();
    showFigures();
    emit runningChanged(true);
    return {};
}

void PlanningTab::stopBlocking()
{
    if (m_planner)
        m_planner->cancel();
}

void PlanningTab::takeSnapshot()
{
    if (!m_running || !m_mailbox)
        return;
    std::optional<Snapshot> latest;
    {
        const std::lock_guard lock(m_mailbox->mutex);
        latest.swap(m_mailbox->latest);
        m_mailbox->posted = false;
    }
    if (!latest)
        return;
    // Until the first round has ended, the plan shown before stays.
    if (latest->plan.empty())
        latest->plan = std::move(m_result.plan);
    m_result = std::move(*latest);
    showResult();
}

void PlanningTab::blockingFinished()
{
    if (!m_running)
        return;
    Snapshot final = m_watcher.result();
    QString error;
    {
        const std::lock_guard lock(m_mailbox->mutex);
        error = m_mailbox->error;
    }
    m_running = false;
    m_planner.reset();
    m_mailbox.reset();
    // Stopped before the first round ended: the plan shown before stays, measured as it is.
    if (final.plan.empty() && !m_result.plan.empty()) {
        final.plan = std::move(m_result.plan);
        m_result = std::move(final);
        remeasure();
    } else {
        m_result = std::move(final);
        showResult();
    }
    emit runningChanged(false);
    if (!error.isEmpty())
        tell(QStringLiteral("Die Suche ist mit einem Fehler abgebrochen: %1").arg(error));
}

bool PlanningTab::moveCourse(int course, int band)
{
    if (m_running || m_result.plan.empty() || course < 0 || course >= int(m_result.plan.bandOfCourse.size()) || band < 0
        || band >= m_problem.bands)
        return false;
    std::vector<int> bands = m_result.plan.bandOfCourse;
    bands[std::size_t(course)] = band;
    Plan plan = planning::placePupils(m_problem, bands);
    if (plan.empty())
        return false;
    m_result.plan = std::move(plan);
    remeasure();
    return true;
}

void PlanningTab::showPupilsOfCourse(const QModelIndex& index)
{
    const int course = index.data(BandPlanModel::CourseRole).toInt();
    if (course < 0 || m_result.plan.empty())
        return;
    QStringList names = pupilsOfCourse(m_problem, m_result.plan, course);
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
    const auto kind = RuleKind(m_ui->ruleKind->currentData().toInt());
    QString a, b;
    switch (kind) {
    case RuleKind::CourseInBand:
    case RuleKind::CourseNotInBand:
        a = QStringLiteral("Kurs, z. B. Biologie-GK1");
        b = QStringLiteral("Schiene, z. B. 3");
        break;
    case RuleKind::KursartInBands:
        a = QStringLiteral("Kursart, z. B. LK");
        b = QStringLiteral("Schienen VON-BIS, z. B. 1-3");
        break;
    case RuleKind::CoursesTogether:
    case RuleKind::CoursesApart:
        a = QStringLiteral("Kurs");
        b = QStringLiteral("Kurs");
        break;
    case RuleKind::PupilInCourse:
    case RuleKind::PupilNotInCourse:
        a = QStringLiteral("Schüler, wie in den Wahlen genannt");
        b = QStringLiteral("Kurs");
        break;
    case RuleKind::MostPerBand:
        a = QStringLiteral("Fach");
        b = QStringLiteral("höchstens so viele Kurse je Schiene");
        break;
    case RuleKind::Teacher:
        a = QStringLiteral("Kurs");
        b = QStringLiteral("Kürzel der Lehrkraft");
        break;
    }
    m_ui->ruleA->setPlaceholderText(a);
    m_ui->ruleB->setPlaceholderText(b);
    // The fields are narrow: the whole hint on hovering.
    m_ui->ruleA->setToolTip(a);
    m_ui->ruleB->setToolTip(b);
    updateCompleters();
}

void PlanningTab::updateCompleters()
{
    QStringList courses, subjects, kursarts, pupils;
    for (int k = 0; k < m_problem.courseCount(); ++k)
        courses.append(m_problem.courseName(k));
    std::set<QString> seenSubjects, seenKursarts;
    for (const planning::Offer& offer : m_problem.offers) {
        if (seenSubjects.insert(offer.subject).second)
            subjects.append(offer.subject);
        if (seenKursarts.insert(offer.kursart).second)
            kursarts.append(offer.kursart);
    }
    for (const planning::Pupil& pupil : m_problem.pupils)
        pupils.append(pupil.name);
    QStringList a, b;
    switch (RuleKind(m_ui->ruleKind->currentData().toInt())) {
    case RuleKind::CourseInBand:
    case RuleKind::CourseNotInBand:
    case RuleKind::Teacher:
        a = courses;
        break;
    case RuleKind::KursartInBands:
        a = kursarts;
        break;
    case RuleKind::CoursesTogether:
    case RuleKind::CoursesApart:
        a = courses;
        b = courses;
        break;
    case RuleKind::PupilInCourse:
    case RuleKind::PupilNotInCourse:
        a = pupils;
        b = courses;
        break;
    case RuleKind::MostPerBand:
        a = subjects;
        break;
    }
    m_completionA->setStringList(a);
    m_completionB->setStringList(b);
}

void PlanningTab::addRule()
{
    if (m_running || m_problem.pupils.empty())
        return;
    planning::Rule rule;
    rule.kind = RuleKind(m_ui->ruleKind->currentData().toInt());
    rule.a = m_ui->ruleA->text().trimmed();
    rule.b = m_ui->ruleB->text().trimmed();
    if (rule.a.isEmpty() || rule.b.isEmpty()) {
        tell(QStringLiteral("Die Regel „%1“ braucht beide Angaben: %2 und %3.")
                 .arg(planning::ruleKindName(rule.kind), m_ui->ruleA->placeholderText(), m_ui->ruleB->placeholderText()));
        return;
    }
    // A rule that names what is not there, or contradicts another, is refused with the reason.
    Problem trial = m_problem;
    trial.rules.push_back(rule);
    if (const QString error = planning::validate(trial); !error.isEmpty() && m_problemError.isEmpty()) {
        tell(error);
        return;
    }
    m_problem.rules.push_back(rule);
    m_ui->ruleA->clear();
    m_ui->ruleB->clear();
    problemEdited(false);
}

void PlanningTab::removeRules()
{
    if (m_running)
        return;
    std::vector<int> rows;
    for (const QModelIndex& index : m_ui->rulesView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty())
        return;
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        m_problem.rules.erase(m_problem.rules.begin() + row);
    problemEdited(false);
}

// ---- files

QString PlanningTab::saveKursplanTo(const QString& path) const
{
    return planning::saveKursplan(planning::Kursplan { m_problem, m_result.plan }, path);
}

QString PlanningTab::openKursplanFrom(const QString& path)
{
    if (m_running)
        return QStringLiteral("Die Suche läuft noch.");
    planning::Kursplan kursplan;
    QString error;
    if (!planning::openPlan(path, kursplan, error))
        return error;
    setProblem(std::move(kursplan.problem), path, std::move(kursplan.plan));
    return {};
}

QString PlanningTab::readChoicesFrom(const QString& path)
{
    if (m_running)
        return QStringLiteral("Die Suche läuft noch.");
    QByteArray bytes;
    QString error;
    if (!planning::readInputFile(path, bytes, error))
        return error;
    Problem problem;
    if (!planning::readChoices(bytes, QFileInfo(path).fileName(), problem, error))
        return error;
    planning::proposeCourses(problem, m_ui->largestSpin->value());
    problem.bands = m_ui->bandsSpin->value();
    setProblem(std::move(problem), path);
    return {};
}

QString PlanningTab::exportCsvTo(const QString& folder) const
{
    if (m_result.plan.empty())
        return QStringLiteral("Es gibt noch keinen Plan.");
    if (!QDir().mkpath(folder))
        return QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(folder));
    for (const Table& table : planning::planTables(m_problem, m_result, m_seed))
        if (const QString error = writeFile(QDir(folder).filePath(table.name + QStringLiteral(".csv")), csvBytes(table));
            !error.isEmpty())
            return error;
    return {};
}

QString PlanningTab::exportUntisTo(const QString& folder) const
{
    if (m_result.plan.empty())
        return QStringLiteral("Es gibt noch keinen Plan.");
    for (const QString& name : planning::untisFileNames())
        if (const QString refusal = sameFileRefusal(QDir(folder).filePath(name), m_source); !refusal.isEmpty())
            return refusal;
    return planning::writeUntis(m_problem, m_result.plan, folder);
}

QString PlanningTab::exportXlsxTo(const QString& path) const
{
    if (m_result.plan.empty())
        return QStringLiteral("Es gibt noch keinen Plan.");
    const XlsxResult result = writeXlsx(planning::planTables(m_problem, m_result, m_seed), path);
    if (!result.error.isEmpty())
        return result.error;
    // Written, but not all of it: the coordinator must know before handing the workbook on.
    return xlsxCutNotes(result).join(QLatin1Char('\n'));
}

QString PlanningTab::exportPdfTo(const QString& path) const
{
    if (m_result.plan.empty())
        return QStringLiteral("Es gibt noch keinen Plan.");
    return planning::writePlanPdf(m_problem, m_result, QFileInfo(m_source).fileName(), path);
}

void PlanningTab::tell(const QString& text)
{
    QMessageBox::warning(this, QStringLiteral("Kursplanung"), text);
}

QString PlanningTab::startFolder() const
{
    if (!m_lastPath.isEmpty())
        return QFileInfo(m_lastPath).path();
    if (!m_source.isEmpty())
        return QFileInfo(m_source).path();
    return QDir::homePath();
}

void PlanningTab::saveClicked()
{
    const QString suggested = QDir(startFolder()).filePath(QStringLiteral("kursplan.txt"));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Kursplan speichern"), suggested,
        QStringLiteral("Kursplan (*.txt);;Vom Stundenplan zurück (ZUORDNUNG.CSV);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    m_lastPath = path;
    if (const QString error = saveKursplanTo(path); !error.isEmpty())
        tell(error);
}

void PlanningTab::openClicked()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Kursplan öffnen"), startFolder(),
        QStringLiteral("Kursplan (*.txt);;Vom Stundenplan zurück (ZUORDNUNG.CSV);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    m_lastPath = path;
    if (const QString error = openKursplanFrom(path); !error.isEmpty())
        tell(error);
}

void PlanningTab::choicesClicked()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Wahlen aus CSV lesen"), startFolder(),
        QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    m_lastPath = path;
    if (const QString error = readChoicesFrom(path); !error.isEmpty())
        tell(error);
}

void PlanningTab::csvClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner für die CSV-Dateien"), startFolder());
    if (folder.isEmpty())
        return;
    m_lastPath = QDir(folder).filePath(QStringLiteral("schienenplan.csv"));
    if (const QString error = exportCsvTo(folder); !error.isEmpty())
        tell(error);
}

void PlanningTab::untisClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner für die Dateien des Stundenplans"), startFolder());
    if (folder.isEmpty())
        return;
    m_lastPath = QDir(folder).filePath(planning::untisFileNames().front());
    if (const QString error = exportUntisTo(folder); !error.isEmpty())
        tell(error);
}

void PlanningTab::xlsxClicked()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Kursplan als XLSX speichern"),
        QDir(startFolder()).filePath(QStringLiteral("kursplanung.xlsx")), QStringLiteral("Arbeitsmappe (*.xlsx)"));
    if (path.isEmpty())
        return;
    m_lastPath = path;
    if (const QString error = exportXlsxTo(path); !error.isEmpty())
        tell(error);
}

void PlanningTab::pdfClicked()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Kursplan als PDF speichern"),
        QDir(startFolder()).filePath(QStringLiteral("kursplanung.pdf")), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    m_lastPath = path;
    if (const QString error = exportPdfTo(path); !error.isEmpty())
        tell(error);
}

} // namespace fw::coordinator
