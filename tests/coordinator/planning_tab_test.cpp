// The tab "Kursplanung": its models under Qt's model tester, "Blocken" and "Anhalten" on a worker thread,
// a course dropped into another band, and the Kursplan file through the tab.
#include "coordinator/PlanningModels.h"
#include "coordinator/PlanningTab.h"
#include "planning/kursplan.h"
#include "planning/model.h"
#include "sample_pupils.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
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
    EXPECT_TRUE(tab.result().figures == planning::measure(problem, plan));
}

// Starts the search and waits until a plan is shown; then stops it.
void blockAndStop(PlanningTab& tab)
{
    ASSERT_EQ(tab.startBlocking(), QString());
    EXPECT_TRUE(tab.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.result().plan.empty(); }, 20000));
    tab.stopBlocking();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.isRunning(); }, 10000));
}

} // namespace

TEST(PlanningTab, ModelsStayConsistentThroughASession)
{
    PlanningTab tab;
    tab.findChild<QSpinBox*>(QStringLiteral("secondsSpin"))->setValue(30);
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (const char* view : { "coursesView", "rulesView", "bandPlanView", "unplacedView" }) {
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
    const planning::Plan plan = planning::placePupils(problem, bandOfCourse);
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
    const QByteArray good = planning::kursplanBytes({ problem, planning::placePupils(problem, bandOfCourse) });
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
