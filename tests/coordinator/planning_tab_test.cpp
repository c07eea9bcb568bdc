// The tab "Kursplanung": its models under Qt's model tester, "Blocken" and "Anhalten" on a worker thread,
// a course dropped into another band, and the Kursplan file through the tab.
#include "coordinator/PlanningFigures.h"
#include "coordinator/PlanningModels.h"
#include "coordinator/PlanningRun.h"
#include "coordinator/PlanningTab.h"
#include "planning/collection.h"
#include "planning/kursplan.h"
#include "planning/model.h"
#include "planning/report.h"
#include "sample_pupils.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QMessageBox>
#include <QTableWidget>
#include <QUndoStack>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace fw;
using namespace fw::coordinator;
using namespace fw::evaluation;

namespace {

const Collection& year()
{
    static const Collection collection = evaluate(test::collectionFile(test::samplePupils(120, 20261217)));
    return collection;
}

QAbstractItemModel* modelOf(PlanningTab& tab, const char* view)
{
    return tab.findChild<QTableView*>(QString::fromLatin1(view))->model();
}

QAbstractItemModel* sourceOf(QAbstractItemModel* model)
{
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model);
    return proxy ? proxy->sourceModel() : model;
}

// Checked here, not by the planner: every placed choice sits in a course of its subject and Kursart, no
// pupil has two courses in one band, and the figures shown are the plan's.
void expectSound(const PlanningTab& tab)
{
    const planning::Problem& problem = tab.problem();
    const planning::Plan& plan = tab.result().plan;
    ASSERT_EQ(int(plan.bandOfCourse.size()), problem.courseCount());
    for (std::size_t p = 0; p < problem.pupils.size(); ++p) {
        std::set<int> bands;
        for (std::size_t j = 0; j < problem.pupils[p].choices.size(); ++j) {
            const int course = plan.courseOfChoice[p][j];
            if (course < 0)
                continue;
            EXPECT_EQ(problem.offerOfCourse(course), problem.pupils[p].choices[j]) << problem.pupils[p].name.toStdString();
            EXPECT_TRUE(bands.insert(plan.bandOfCourse[std::size_t(course)]).second) << problem.pupils[p].name.toStdString();
        }
    }
    EXPECT_TRUE(tab.result().figures == planning::measure(planning::CompiledProblem(problem), plan));
}

// Starts the search and waits until it shows a plan of its own; then stops it.
void blockAndStop(PlanningTab& tab)
{
    QSignalSpy shown(&tab, &PlanningTab::resultChanged);
    ASSERT_EQ(tab.startBlocking(), QString());
    EXPECT_TRUE(tab.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() > 0; }, 20000));
    tab.stopBlocking();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.isRunning(); }, 10000));
}

} // namespace

TEST(PlanningTab, ModelsStayConsistentThroughASession)
{
    PlanningTab tab;
    tab.findChild<QSpinBox*>(QStringLiteral("secondsSpin"))->setValue(30);
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (const char* view : { "coursesView", "rulesView", "bandPlanView", "unplacedView", "variantsView" }) {
        QAbstractItemModel* model = modelOf(tab, view);
        testers.push_back(std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        if (sourceOf(model) != model)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(sourceOf(model), QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    ASSERT_GT(modelOf(tab, "coursesView")->rowCount(), 10);
    blockAndStop(tab);
    EXPECT_EQ(modelOf(tab, "bandPlanView")->rowCount(), 12);
    EXPECT_TRUE(tab.moveCourse(0, (tab.result().plan.bandOfCourse[0] + 1) % 12));

    // One more course for the first subject: the old plan is void, the course plan shows the new count.
    auto* courses = sourceOf(modelOf(tab, "coursesView"));
    const int before = courses->index(0, CoursePlanModel::Courses).data().toInt();
    EXPECT_TRUE(courses->setData(courses->index(0, CoursePlanModel::Courses), before + 1));
    EXPECT_EQ(courses->index(0, CoursePlanModel::Courses).data().toInt(), before + 1);
    EXPECT_TRUE(tab.result().plan.empty());
    EXPECT_EQ(modelOf(tab, "unplacedView")->rowCount(), 0);
    // More courses than pupils are refused.
    EXPECT_FALSE(courses->setData(courses->index(0, CoursePlanModel::Courses), 10000));
}

TEST(PlanningTab, BlockenShowsAPlanAnhaltenStopsAndADroppedCourseIsReplaced)
{
    PlanningTab tab;
    tab.findChild<QSpinBox*>(QStringLiteral("secondsSpin"))->setValue(60);
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    blockAndStop(tab);
    EXPECT_TRUE(tab.result().finished);
    EXPECT_LT(tab.result().seconds, 60);
    expectSound(tab);

    // A course dragged onto another band's row: the drop the view makes.
    auto* bands = qobject_cast<BandPlanModel*>(modelOf(tab, "bandPlanView"));
    ASSERT_NE(bands, nullptr);
    const QModelIndex from = bands->index(0, 0);
    const int course = from.data(BandPlanModel::CourseRole).toInt();
    ASSERT_GE(course, 0);
    const int target = 5;
    std::unique_ptr<QMimeData> data(bands->mimeData({ from }));
    ASSERT_TRUE(bands->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, bands->index(target, 0)));
    bands->dropMimeData(data.get(), Qt::MoveAction, -1, -1, bands->index(target, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.result().plan.bandOfCourse[std::size_t(course)] == target; }, 5000));
    expectSound(tab);
    bool shown = false;
    for (int c = 0; c < bands->columnCount(); ++c)
        shown |= bands->index(target, c).data(BandPlanModel::CourseRole).toInt() == course;
    EXPECT_TRUE(shown);
    // The Nichtwahlen listed are the plan's.
    EXPECT_EQ(modelOf(tab, "unplacedView")->rowCount(), tab.result().figures.unplaced);

    // The exports of the plan shown.
    QTemporaryDir dir;
    ASSERT_EQ(tab.exportCsvTo(dir.path()), QString());
    for (const char* name : { "schienenplan", "kurslisten", "schuelerplan", "nichtwahlen", "kennzahlen" })
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".csv")))) << name;
    ASSERT_EQ(tab.exportPdfTo(dir.filePath(QStringLiteral("plan.pdf"))), QString());
    QFile pdf(dir.filePath(QStringLiteral("plan.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
#ifndef Q_OS_WIN
    // A FIFO in the PDF's place is refused at once, not written into (which would block the window).
    const QString fifo = dir.filePath(QStringLiteral("fifo.pdf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(tab.exportPdfTo(fifo).contains(QStringLiteral("keine gewöhnliche Datei")));
#endif

    // Not while the search runs.
    ASSERT_EQ(tab.startBlocking(), QString());
    EXPECT_FALSE(tab.moveCourse(course, 0));
    EXPECT_FALSE(bands->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, bands->index(0, 0)));
    tab.stopBlocking();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.isRunning(); }, 10000));
}

TEST(PlanningTab, KursplanSavedAndOpenedAgain)
{
    PlanningTab tab;
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    planning::Problem problem = tab.problem();
    problem.rules.push_back({ planning::RuleKind::Teacher, problem.courseName(0), QStringLiteral("MÜL"), {} });
    problem.rules.push_back({ planning::RuleKind::KursartInBands, QStringLiteral("LK"), QStringLiteral("1-3"), {} });
    std::vector<int> bandOfCourse(std::size_t(problem.courseCount()));
    for (std::size_t k = 0; k < bandOfCourse.size(); ++k)
        bandOfCourse[k] = int(k % std::size_t(problem.bands));
    const planning::Plan plan = planning::placePupils(planning::CompiledProblem(problem), bandOfCourse);
    ASSERT_FALSE(plan.empty());
    tab.setProblem(problem, QStringLiteral("daten.agn"), plan);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kursplan.txt"));
    ASSERT_EQ(tab.saveKursplanTo(path), QString());
    PlanningTab opened;
    ASSERT_EQ(opened.openKursplanFrom(path), QString());
    EXPECT_EQ(opened.problem().pupils.size(), problem.pupils.size());
    EXPECT_EQ(opened.problem().courseCount(), problem.courseCount());
    EXPECT_EQ(opened.problem().bands, problem.bands);
    ASSERT_EQ(opened.problem().rules.size(), 2u);
    EXPECT_EQ(opened.problem().rules[0].b, QStringLiteral("MÜL"));
    EXPECT_EQ(opened.result().plan.bandOfCourse, plan.bandOfCourse);
    EXPECT_EQ(opened.result().plan.courseOfChoice, plan.courseOfChoice);
    EXPECT_TRUE(opened.result().figures == tab.result().figures);
    EXPECT_EQ(modelOf(opened, "rulesView")->rowCount(), 2);
    // The teacher is shown beside the course.
    auto* bands = modelOf(opened, "bandPlanView");
    const QModelIndex first = bands->match(bands->index(0, 0), BandPlanModel::CourseRole, 0, 1, Qt::MatchExactly).value(0);
    EXPECT_TRUE(first.data().toString().contains(QStringLiteral("MÜL")));

    EXPECT_NE(opened.openKursplanFrom(dir.filePath(QStringLiteral("fehlt.txt"))), QString());

    // "Für den Stundenplan …", and the files opened again by their ZUORDNUNG.CSV: the same plan, with the
    // teacher (the other rule is not in them).
    EXPECT_TRUE(tab.findChild<QPushButton*>(QStringLiteral("untisButton"))->isEnabled());
    ASSERT_EQ(tab.exportUntisTo(dir.filePath(QStringLiteral("untis"))), QString());
    PlanningTab back;
    ASSERT_EQ(back.openKursplanFrom(dir.filePath(QStringLiteral("untis/ZUORDNUNG.CSV"))), QString());
    EXPECT_EQ(back.result().plan.bandOfCourse, plan.bandOfCourse);
    EXPECT_EQ(back.result().plan.courseOfChoice, plan.courseOfChoice);
    ASSERT_EQ(back.problem().rules.size(), 1u);
    EXPECT_EQ(back.problem().rules[0].b, QStringLiteral("MÜL"));
}

TEST(PlanningTab, ABrokenKursplanIsRefusedAndTheLoadedYearStays)
{
    PlanningTab tab;
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    planning::Problem problem = tab.problem();
    std::vector<int> bandOfCourse(std::size_t(problem.courseCount()));
    for (std::size_t k = 0; k < bandOfCourse.size(); ++k)
        bandOfCourse[k] = int(k % std::size_t(problem.bands));
    const QByteArray good = planning::kursplanBytes({ problem, planning::placePupils(planning::CompiledProblem(problem), bandOfCourse), {} });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kursplan.txt"));
    // More bands than exist: a course would stay in a band the tab has not.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(good).replace("\nSchienen;" + QByteArray::number(problem.bands) + "\n", "\nSchienen;100\n"));
    file.close();
    const QString error = tab.openKursplanFrom(path);
    EXPECT_TRUE(error.contains(QStringLiteral("Zeile 2: Die Zahl der Schienen"))) << error.toStdString();
    EXPECT_EQ(tab.problem().pupils.size(), problem.pupils.size());
    EXPECT_EQ(tab.problem().bands, problem.bands);
}

TEST(PlanningTab, TheRuleHintNamesACourseAsCoursesAreNamed)
{
    PlanningTab tab;
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    auto* kind = tab.findChild<QComboBox*>(QStringLiteral("ruleKind"));
    kind->setCurrentIndex(kind->findData(int(planning::RuleKind::CourseInBand)));
    const QString example = tab.findChild<QLineEdit*>(QStringLiteral("ruleA"))->placeholderText().section(QStringLiteral("z. B. "), 1);
    EXPECT_GE(tab.problem().courseByName(example), 0) << example.toStdString();
}

namespace {

// The dialogs of a tab answered by the test: the question's answer, the paths to give, and what was asked.
struct Answers {
    QMessageBox::StandardButton save = QMessageBox::Cancel;
    QStringList paths; // handed out in order; "" cancels
    int questions = 0;
    QStringList warnings;
    void install(PlanningTab& tab)
    {
        tab.setDialogs({ [this](QWidget*, const QString&) {
                            ++questions;
                            return save;
                        },
            [this](QWidget*, const PlanningTab::PathRequest&) { return paths.isEmpty() ? QString() : paths.takeFirst(); },
            [this](QWidget*, const QString& text) { warnings.append(text); } });
    }
};

// What an undo must bring back: the problem's course plan, rules and bands, and the plan shown.
struct Seen {
    std::vector<int> courses, most;
    QStringList rules;
    int bands;
    int largestSize;
    int sizeExcess; // the figures shown follow the state
    std::vector<int> bandOfCourse;
    std::vector<std::vector<int>> courseOfChoice;
    bool operator==(const Seen&) const = default;
};

Seen seen(const PlanningTab& tab)
{
    Seen s;
    for (const planning::Offer& o : tab.problem().offers) {
        s.courses.push_back(o.courses);
        s.most.push_back(o.most);
    }
    for (const planning::Rule& r : tab.problem().rules)
        s.rules.append(planning::ruleKindName(r.kind) + ';' + r.a + ';' + r.b);
    s.bands = tab.problem().bands;
    s.largestSize = tab.problem().largestSize;
    s.sizeExcess = tab.result().figures.sizeExcess;
    s.bandOfCourse = tab.result().plan.bandOfCourse;
    s.courseOfChoice = tab.result().plan.courseOfChoice;
    return s;
}

} // namespace

// Every kind of change goes on the undo stack with its text, and undo and redo bring back exactly the state
// before and after it, the figures shown with it.
TEST(PlanningTab, EveryChangeIsUndoneAndRedone)
{
    PlanningTab tab;
    Answers answers;
    answers.install(tab);
    tab.findChild<QSpinBox*>(QStringLiteral("secondsSpin"))->setValue(30);
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    blockAndStop(tab);
    blockAndStop(tab);
    ASSERT_EQ(tab.variants().size(), 2u);
    QUndoStack* stack = tab.undoStack();
    auto* courses = sourceOf(modelOf(tab, "coursesView"));
    auto* rulesView = tab.findChild<QTableView*>(QStringLiteral("rulesView"));

    const std::vector<std::pair<const char*, std::function<bool()>>> changes {
        { "in Schiene", [&] { return tab.moveCourse(0, (tab.result().plan.bandOfCourse[0] + 1) % 12); } },
        { "festhalten", [&] { return tab.pinCourse(1, true); } },
        { "Variante „Blocken 1“ übernehmen", [&] { return tab.chooseVariant(0); } },
        { "Höchstens", [&] { return courses->setData(courses->index(2, CoursePlanModel::Most), 19); } },
        { "Größte Kursgröße: 18", [&] {
             tab.findChild<QSpinBox*>(QStringLiteral("largestSpin"))->setValue(18);
             // The plan stays; its courses above the school's largest size now count against it and are
             // marked in the band plan.
             auto* bands = modelOf(tab, "bandPlanView");
             bool marked = false;
             for (int r = 0; r < bands->rowCount() && !marked; ++r)
                 for (int c = 0; c < bands->columnCount() && !marked; ++c)
                     marked = bands->index(r, c).data(Qt::ToolTipRole).toString().contains(QStringLiteral("Über der größten Kursgröße 18"));
             return tab.problem().largestSize == 18 && tab.result().figures.sizeExcess > 0 && marked;
         } },
        { "Kurse", [&] { return courses->setData(courses->index(0, CoursePlanModel::Courses),
                             courses->index(0, CoursePlanModel::Courses).data().toInt() + 1); } },
        { "Regel „Lehrkraft", [&] {
             auto* kind = tab.findChild<QComboBox*>(QStringLiteral("ruleKind"));
             kind->setCurrentIndex(kind->findData(int(planning::RuleKind::Teacher)));
             tab.findChild<QLineEdit*>(QStringLiteral("ruleA"))->setText(tab.problem().courseName(3));
             tab.findChild<QLineEdit*>(QStringLiteral("ruleB"))->setText(QStringLiteral("MÜL"));
             tab.findChild<QPushButton*>(QStringLiteral("addRuleButton"))->click();
             return true;
         } },
        { "Regel entfernen", [&] {
             rulesView->selectRow(0);
             tab.findChild<QPushButton*>(QStringLiteral("removeRuleButton"))->click();
             return true;
         } },
        { "Schienen: 11", [&] {
             tab.findChild<QSpinBox*>(QStringLiteral("bandsSpin"))->setValue(11);
             return true;
         } },
        { "Kurse vorschlagen", [&] {
             tab.findChild<QPushButton*>(QStringLiteral("proposeButton"))->click();
             return true;
         } },
    };
    for (const auto& [text, change] : changes) {
        SCOPED_TRACE(text);
        const Seen before = seen(tab);
        const int count = stack->count();
        ASSERT_TRUE(change());
        const Seen after = seen(tab);
        ASSERT_FALSE(after == before);
        ASSERT_EQ(stack->count(), count + 1);
        EXPECT_TRUE(stack->undoText().contains(QString::fromUtf8(text))) << stack->undoText().toStdString();
        EXPECT_TRUE(tab.findChild<QAction*>(QStringLiteral("undoAction"))->text().startsWith(QStringLiteral("Rückgängig: ")));
        stack->undo();
        EXPECT_TRUE(seen(tab) == before);
        if (!tab.result().plan.empty())
            expectSound(tab);
        stack->redo();
        EXPECT_TRUE(seen(tab) == after);
        EXPECT_EQ(modelOf(tab, "rulesView")->rowCount(), int(tab.problem().rules.size()));
    }
    // Back to the start, step by step: the first "Blocken" undone leaves no plan, and the variants stay.
    while (stack->canUndo())
        stack->undo();
    EXPECT_TRUE(tab.result().plan.empty());
    EXPECT_EQ(tab.variants().size(), 2u);
    EXPECT_TRUE(answers.warnings.isEmpty()) << answers.warnings.join('\n').toStdString();
}

// A pinned course is a rule "Kurs in Schiene", shown in the rules and marked in the band plan, and every
// "Blocken" keeps it in its band, also after it was dragged elsewhere.
TEST(PlanningTab, APinnedCourseStaysThroughBlocken)
{
    PlanningTab tab;
    tab.findChild<QSpinBox*>(QStringLiteral("secondsSpin"))->setValue(30);
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    blockAndStop(tab);
    const int course = 0;
    const int band = (tab.result().plan.bandOfCourse[course] + 5) % tab.problem().bands;
    ASSERT_TRUE(tab.pinCourse(course, true));
    ASSERT_TRUE(tab.moveCourse(course, band));
    EXPECT_TRUE(tab.isPinned(course));
    ASSERT_EQ(tab.problem().rules.size(), 1u);
    EXPECT_EQ(modelOf(tab, "rulesView")->index(0, RulesModel::Kind).data().toString(), QStringLiteral("Kurs in Schiene"));
    EXPECT_EQ(tab.problem().rules[0].b, QString::number(band + 1));
    auto* bands = modelOf(tab, "bandPlanView");
    const QModelIndex cell = bands->match(bands->index(band, 0), BandPlanModel::CourseRole, course, 1, Qt::MatchExactly).value(0);
    ASSERT_TRUE(cell.isValid());
    EXPECT_TRUE(cell.data(Qt::ToolTipRole).toString().contains(QStringLiteral("festgehalten"))) << cell.data(Qt::ToolTipRole).toString().toStdString();

    for (int run = 0; run < 2; ++run) {
        tab.findChild<QSpinBox*>(QStringLiteral("seedSpin"))->setValue(run + 7);
        blockAndStop(tab);
        EXPECT_EQ(tab.result().plan.bandOfCourse[course], band);
        EXPECT_EQ(tab.result().figures.rulesBroken, 0);
    }
    ASSERT_TRUE(tab.pinCourse(course, false));
    EXPECT_TRUE(tab.problem().rules.empty());
    EXPECT_FALSE(tab.isPinned(course));

    // A rule the plan shown breaks marks the course it names, with the reason.
    auto* kind = tab.findChild<QComboBox*>(QStringLiteral("ruleKind"));
    kind->setCurrentIndex(kind->findData(int(planning::RuleKind::CourseNotInBand)));
    tab.findChild<QLineEdit*>(QStringLiteral("ruleA"))->setText(tab.problem().courseName(course));
    tab.findChild<QLineEdit*>(QStringLiteral("ruleB"))->setText(QString::number(band + 1));
    tab.findChild<QPushButton*>(QStringLiteral("addRuleButton"))->click();
    EXPECT_EQ(tab.result().figures.rulesBroken, 1);
    const QModelIndex marked = bands->match(bands->index(band, 0), BandPlanModel::CourseRole, course, 1, Qt::MatchExactly).value(0);
    EXPECT_TRUE(marked.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Regel verletzt"))) << marked.data(Qt::ToolTipRole).toString().toStdString();
}

// Loading other choices, opening another Kursplan and proposing courses ask first when work is unsaved;
// "Abbrechen" keeps everything, "Speichern" saves before, "Verwerfen" goes on.
TEST(PlanningTab, UnsavedWorkIsNotLostWithoutAQuestion)
{
    QTemporaryDir dir;
    const QString choices = dir.filePath(QStringLiteral("wahlen.csv"));
    {
        QFile file(choices);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Schüler;Fach;Kursart\nA;Mathematik;LK\nB;Mathematik;LK\nB;Deutsch;GK\n");
    }
    PlanningTab tab;
    Answers answers;
    answers.install(tab);
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    EXPECT_FALSE(tab.hasUnsavedChanges());
    auto* choicesButton = tab.findChild<QPushButton*>(QStringLiteral("choicesButton"));

    tab.findChild<QSpinBox*>(QStringLiteral("bandsSpin"))->setValue(11);
    ASSERT_TRUE(tab.hasUnsavedChanges());
    answers.save = QMessageBox::Cancel;
    answers.paths = { choices };
    choicesButton->click();
    EXPECT_EQ(answers.questions, 1);
    EXPECT_EQ(tab.problem().bands, 11);
    EXPECT_EQ(answers.paths.size(), 1); // no file was asked for

    // "Speichern": first the Kursplan, then the choices.
    const QString saved = dir.filePath(QStringLiteral("kursplan.txt"));
    answers.save = QMessageBox::Save;
    answers.paths = { saved, choices };
    choicesButton->click();
    EXPECT_EQ(answers.questions, 2);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(tab.problem().pupils.size(), 2u);
    EXPECT_FALSE(tab.hasUnsavedChanges());

    // Nothing unsaved: no question. Then "Verwerfen".
    answers.paths = { saved };
    tab.findChild<QPushButton*>(QStringLiteral("openButton"))->click();
    EXPECT_EQ(answers.questions, 2);
    EXPECT_EQ(tab.problem().bands, 11);
    tab.findChild<QPushButton*>(QStringLiteral("proposeButton"))->click();
    answers.save = QMessageBox::Discard;
    answers.paths = { choices };
    choicesButton->click();
    EXPECT_EQ(answers.questions, 3);
    EXPECT_EQ(tab.problem().pupils.size(), 2u);
    EXPECT_TRUE(answers.warnings.isEmpty()) << answers.warnings.join('\n').toStdString();
}

// Each "Blocken" is kept as a variant; two are compared side by side and one chosen; the Kursplan file keeps
// them all.
TEST(PlanningTab, VariantsOfTwoRunsAreComparedChosenAndSaved)
{
    PlanningTab tab;
    tab.findChild<QSpinBox*>(QStringLiteral("secondsSpin"))->setValue(30);
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    blockAndStop(tab);
    tab.findChild<QSpinBox*>(QStringLiteral("seedSpin"))->setValue(99);
    blockAndStop(tab);
    ASSERT_EQ(tab.variants().size(), 2u);
    auto* variants = modelOf(tab, "variantsView");
    ASSERT_EQ(variants->rowCount(), 2);
    EXPECT_EQ(variants->index(0, VariantsModel::Name).data().toString(), QStringLiteral("Blocken 1"));
    EXPECT_TRUE(variants->index(1, VariantsModel::Name).data().toString().contains(QStringLiteral("Blocken 2")));
    EXPECT_EQ(tab.variants()[1].seed, 99u);
    EXPECT_EQ(tab.result().plan.bandOfCourse, tab.variants()[1].plan.bandOfCourse);

    // A course moved by hand, then compared with the first run and that one chosen.
    ASSERT_TRUE(tab.chooseVariant(1));
    const int course = 0;
    ASSERT_TRUE(tab.moveCourse(course, (tab.result().plan.bandOfCourse[course] + 1) % 12));
    // "Blocken" keeps the plan changed by hand as a variant of its own before it shows another.
    blockAndStop(tab);
    ASSERT_EQ(tab.variants().size(), 4u);
    EXPECT_TRUE(tab.variants()[2].name.startsWith(QStringLiteral("Von Hand")));
    tab.compareVariants(1, 2);
    auto* dialog = tab.findChild<QDialog*>(QStringLiteral("variantComparison"));
    ASSERT_NE(dialog, nullptr);
    auto* figures = dialog->findChild<QTableWidget*>(QStringLiteral("comparisonFigures"));
    ASSERT_EQ(figures->columnCount(), 2);
    EXPECT_EQ(figures->horizontalHeaderItem(1)->text(), tab.variants()[2].name);
    EXPECT_EQ(figures->item(1, 0)->text(), QString::number(planning::measure(planning::CompiledProblem(tab.problem()), tab.variants()[1].plan).unplaced));
    auto* courses = dialog->findChild<QTableWidget*>(QStringLiteral("comparisonCourses"));
    EXPECT_TRUE(courses->item(0, 0)->text().contains(tab.problem().courseName(course)));
    EXPECT_TRUE(courses->item(0, 0)->text().startsWith(QStringLiteral("≠")));
    delete dialog;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kursplan.txt"));
    ASSERT_EQ(tab.saveKursplanTo(path), QString());
    PlanningTab opened;
    ASSERT_EQ(opened.openKursplanFrom(path), QString());
    ASSERT_EQ(opened.variants().size(), 4u);
    for (std::size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(opened.variants()[v].name, tab.variants()[v].name);
        EXPECT_EQ(opened.variants()[v].plan.courseOfChoice, tab.variants()[v].plan.courseOfChoice);
    }
    EXPECT_FALSE(opened.hasUnsavedChanges());
    ASSERT_TRUE(opened.chooseVariant(0));
    EXPECT_EQ(opened.result().plan.bandOfCourse, tab.variants()[0].plan.bandOfCourse);
    EXPECT_TRUE(opened.hasUnsavedChanges());
}

// Enter on a suggestion takes the suggestion and adds no rule (nor warns that the other field is empty);
// Enter with both fields filled adds it.
TEST(PlanningTab, EnterOnASuggestionTakesItAndAddsNoRule)
{
    PlanningTab tab;
    Answers answers;
    answers.install(tab);
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    auto* kind = tab.findChild<QComboBox*>(QStringLiteral("ruleKind"));
    kind->setCurrentIndex(kind->findData(int(planning::RuleKind::CourseInBand)));
    auto* a = tab.findChild<QLineEdit*>(QStringLiteral("ruleA"));
    auto* b = tab.findChild<QLineEdit*>(QStringLiteral("ruleB"));
    tab.show();
    a->setFocus();
    const QString course = tab.problem().courseName(0);
    // Typed as a person does; QTest types ASCII only.
    QString typed;
    for (QChar ch : course.left(3))
        typed += ch.unicode() < 128 ? ch : QChar(u'e');
    QTest::keyClicks(a, typed.left(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->completer()->popup()->isVisible(); }, 2000));
    QTest::keyClick(a->completer()->popup(), Qt::Key_Down);
    QTest::keyClick(a->completer()->popup(), Qt::Key_Return);
    EXPECT_TRUE(tab.problem().rules.empty());
    EXPECT_TRUE(answers.warnings.isEmpty()) << answers.warnings.join('\n').toStdString();
    EXPECT_FALSE(a->text().isEmpty());
    QTest::qWait(20); // the window's events between two key presses
    b->setText(QStringLiteral("2"));
    a->setText(course);
    QTest::keyClick(b, Qt::Key_Return);
    ASSERT_EQ(tab.problem().rules.size(), 1u) << answers.warnings.join('\n').toStdString() << " a=" << a->text().toStdString();
    EXPECT_EQ(tab.problem().rules[0].a, course);
}

// The run without a window: better plans and progress arrive on the owner's thread, the end exactly once,
// and a cancelled run still hands over its best plan.
TEST(PlanningRun, ReportsBetterPlansAndEndsOnce)
{
    planning::Problem problem = planning::problemFromCollection(year());
    planning::proposeCourses(problem, 25);
    PlanningRun run;
    QSignalSpy improved(&run, &PlanningRun::improved);
    QSignalSpy finished(&run, &PlanningRun::finished);
    planning::Settings settings;
    settings.seconds = 30;
    const planning::CompiledProblem model(problem);
    ASSERT_TRUE(run.start(model, settings));
    EXPECT_FALSE(run.start(model, settings));
    ASSERT_TRUE(QTest::qWaitFor([&] { return improved.count() > 0; }, 20000));
    run.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(run.isRunning());
    const auto final = finished.front().front().value<planning::Snapshot>();
    const auto first = improved.front().front().value<planning::Snapshot>();
    EXPECT_FALSE(final.plan.empty());
    EXPECT_FALSE(planning::better(first.figures, final.figures));
    EXPECT_TRUE(final.finished);
    EXPECT_EQ(finished.front().back().toString(), QString());
}

// The figures' text speaks of the plan shown: after a change by hand no "alle Wahlen gesetzt" beside
// Nichtwahlen, and "Schranke" is explained.
TEST(PlanningFigures, TextFollowsThePlanShown)
{
    planning::Problem problem = planning::problemFromCollection(year());
    planning::proposeCourses(problem, 25);
    const planning::CompiledProblem model(problem);
    planning::Snapshot shown;
    shown.bounds = planning::computeBounds(model);
    EXPECT_TRUE(figuresHtml({ model, shown, {}, false }).contains(QStringLiteral("Noch kein Plan")));
    std::vector<int> bands(std::size_t(problem.courseCount()), 0); // everything in one band
    shown.plan = planning::placePupils(model, bands);
    shown.figures = planning::measure(model, shown.plan);
    shown.secondsToAllPlaced = 1.5; // what a search said of its own plan before the change
    shown.seconds = 2;
    const QString html = figuresHtml({ model, shown, {}, false });
    EXPECT_GT(shown.figures.unplaced, 0);
    EXPECT_FALSE(html.contains(QStringLiteral("alle Wahlen gesetzt")));
    EXPECT_TRUE(html.contains(QStringLiteral("was kein Plan unterbieten kann")));
    // Each difference named by its subject and Kursart, as the plan's report names it.
    const planning::PlanReport report = planning::planReport(model, shown.plan);
    ASSERT_FALSE(report.sizes.empty());
    ASSERT_GT(report.sizes.front().difference, 0);
    EXPECT_TRUE(html.contains(planning::offerSizesText(problem, report.sizes.front()).toHtmlEscaped()));
    EXPECT_TRUE(figuresHtml({ model, shown, QStringLiteral("Regel <x>"), false }).contains(QStringLiteral("Regel &lt;x&gt;")));
}

// The pupil view: opened by a double-click on a Nichtwahl, it lists his courses by band and his Nichtwahlen
// with their reason; a move to a parallel course and a pin are changes like any other (figures, undo).
TEST(PlanningTab, ThePupilViewMovesAndPinsAPupil)
{
    PlanningTab tab;
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    planning::Problem problem = tab.problem();
    // Every course in the first two bands: many Nichtwahlen.
    std::vector<int> bands(std::size_t(problem.courseCount()));
    for (std::size_t k = 0; k < bands.size(); ++k)
        bands[k] = int(k % 2);
    tab.setProblem(problem, QStringLiteral("daten.agn"), planning::placePupils(planning::CompiledProblem(problem), bands));
    auto* unplacedView = tab.findChild<QTableView*>(QStringLiteral("unplacedView"));
    ASSERT_GT(unplacedView->model()->rowCount(), 0);
    const QModelIndex first = unplacedView->model()->index(0, 0);
    emit unplacedView->doubleClicked(first);
    auto* view = tab.findChild<QDialog*>(QStringLiteral("pupilView"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->windowTitle().contains(first.data().toString()));
    auto* courses = view->findChild<QTableWidget*>(QStringLiteral("pupilCourses"));
    bool reasonShown = false;
    for (int row = 0; row < courses->rowCount(); ++row)
        reasonShown |= courses->item(row, 0)->text() == QStringLiteral("–") && courses->item(row, 4)
            && !courses->item(row, 4)->text().isEmpty();
    EXPECT_TRUE(reasonShown);
    delete view;

    // A pupil with a placed choice of a subject with parallel courses, moved to another of them.
    const planning::Plan& plan = tab.result().plan;
    int pupil = -1, choice = -1, target = -1;
    for (int p = 0; p < int(problem.pupils.size()) && target < 0; ++p)
        for (int j = 0; j < int(problem.pupils[std::size_t(p)].choices.size()) && target < 0; ++j) {
            const int now = plan.courseOfChoice[std::size_t(p)][std::size_t(j)];
            const int offer = problem.pupils[std::size_t(p)].choices[std::size_t(j)];
            for (int k = problem.firstCourse(offer); now >= 0 && k < problem.firstCourse(offer) + problem.offers[std::size_t(offer)].courses; ++k)
                if (k != now && plan.bandOfCourse[std::size_t(k)] == plan.bandOfCourse[std::size_t(now)]) {
                    pupil = p, choice = j, target = k;
                    break;
                }
        }
    ASSERT_GE(target, 0);
    tab.showPupil(pupil);
    view = tab.findChild<QDialog*>(QStringLiteral("pupilView"));
    ASSERT_NE(view, nullptr);
    auto* box = view->findChild<QComboBox*>(QStringLiteral("pupilCourse%1").arg(choice));
    ASSERT_NE(box, nullptr);
    const std::vector<int> sizesBefore = planning::courseSizes(tab.problem(), tab.result().plan);
    emit box->activated(box->findData(target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.result().plan.courseOfChoice[std::size_t(pupil)][std::size_t(choice)] == target; }, 2000));
    const std::vector<int> sizesAfter = planning::courseSizes(tab.problem(), tab.result().plan);
    EXPECT_EQ(sizesAfter[std::size_t(target)], sizesBefore[std::size_t(target)] + 1);
    expectSound(tab);
    EXPECT_TRUE(tab.undoStack()->undoText().contains(tab.problem().courseName(target)));
    // A course of another subject is refused.
    const int offer = tab.problem().offerOfCourse(target);
    EXPECT_FALSE(tab.movePupil(pupil, choice, offer == 0 ? tab.problem().firstCourse(1) : 0));

    auto* pin = tab.findChild<QDialog*>(QStringLiteral("pupilView"))->findChild<QCheckBox*>(QStringLiteral("pupilPin%1").arg(choice));
    ASSERT_NE(pin, nullptr);
    pin->setChecked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.problem().rules.empty(); }, 2000));
    EXPECT_EQ(tab.problem().rules.back().kind, planning::RuleKind::PupilInCourse);
    EXPECT_EQ(tab.problem().rules.back().b, tab.problem().courseName(target));
    tab.undoStack()->undo();
    tab.undoStack()->undo();
    EXPECT_TRUE(tab.problem().rules.empty());
    EXPECT_NE(tab.result().plan.courseOfChoice[std::size_t(pupil)][std::size_t(choice)], target);
}

// A course plan and rules from CSV files, as the command line reads them: each one change to undo; a
// faulty file is refused with its line and changes nothing.
TEST(PlanningTab, CoursesAndRulesAreReadFromCsv)
{
    PlanningTab tab;
    tab.setCollection(year(), QStringLiteral("daten.agn"));
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QByteArray courses = "Fach;Kursart;Kurse;Mindestens;Höchstens\n";
    for (const planning::Offer& o : tab.problem().offers)
        courses += (o.subject + ';' + o.kursart + ';' + QString::number(o.courses) + ";0;" + (&o == &tab.problem().offers[0] ? "17" : "0") + '\n').toUtf8();
    EXPECT_EQ(tab.readCoursesFrom(write("kurse.csv", courses)), QString());
    EXPECT_EQ(tab.problem().offers[0].most, 17);
    const QString course = tab.problem().courseName(0);
    EXPECT_EQ(tab.readRulesFrom(write("regeln.csv", ("Regel;A;B\nLehrkraft;" + course + ";MÜL\n").toUtf8())), QString());
    ASSERT_EQ(tab.problem().rules.size(), 1u);
    EXPECT_TRUE(tab.undoStack()->undoText().contains(QStringLiteral("regeln.csv")));
    const QString refused = tab.readRulesFrom(write("falsch.csv", "Regel;A;B\nKurs in Schiene;Nichts-GK9;1\n"));
    EXPECT_TRUE(refused.contains(QStringLiteral("Nichts-GK9"))) << refused.toStdString();
    EXPECT_EQ(tab.problem().rules.size(), 1u);
    tab.undoStack()->undo();
    tab.undoStack()->undo();
    EXPECT_TRUE(tab.problem().rules.empty());
    EXPECT_EQ(tab.problem().offers[0].most, 0);
}
