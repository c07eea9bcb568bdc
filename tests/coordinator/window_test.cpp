// The coordinator's window: the reading runs on a worker and reports through the watcher's signals;
// "Abbrechen" stops it; the views fill from the collection read.
#include "coordinator/MainWindow.h"
#include "coordinator/PlanningTab.h"
#include "coordinator/TableModel.h"
#include "sample_pupils.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSpinBox>
#include <QSortFilterProxyModel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fw;
using namespace fw::coordinator;
using namespace fw::evaluation;

namespace {

// The static local is evaluated on the first call and then shared, so the tests get the same
// object each time and the pupil indices in a table cell stay valid for a later call.
const Collection& sampleCollection()
{
    static const Collection collection = evaluate(test::collectionFile(test::samplePupils(400, 20261217)));
    return collection;
}

} // namespace

TEST(Window, ReadsOnAWorkerAndAbbrechenStopsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("daten.agn"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::collectionFile(test::samplePupils(40, 3)));
    // Closing flushes the buffered bytes, so the worker finds the complete file.
    file.close();

    MainWindow window;
    window.show();
    // The spy has to exist before openFile, or a signal emitted early would go unrecorded.
    QSignalSpy finished(&window, &MainWindow::readingFinished);
    window.openFile(path);
    EXPECT_TRUE(window.isReading() || finished.count() == 1);
    // The count is checked first because wait() only returns true for a new emission; if the
    // signal had already arrived, it would run into the 60-second timeout.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(60000));
    // takeFirst also empties the spy, so the second reading below starts again from zero. The
    // argument is true for a completed reading and false for a cancelled one.
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    EXPECT_EQ(window.collection().countedPupils(), 40);
    const auto views = window.findChildren<QTableView*>();
    const auto pupils = std::find_if(views.begin(), views.end(),
        [](QTableView* v) { return v->objectName() == QLatin1String("pupilsView"); });
    ASSERT_NE(pupils, views.end());
    EXPECT_EQ((*pupils)->model()->rowCount(), 40);
    EXPECT_EQ(window.findChild<QTabWidget*>(QStringLiteral("tabs"))->tabText(0), QStringLiteral("Schüler (40)"));

    // A file that takes a while: "Abbrechen" on the progress dialog ends the reading unfinished, and the
    // views keep what was read before.
    QFile big(dir.filePath(QStringLiteral("gross.agn")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Twenty copies of 400 pupils make the file long enough for the reading to be still under way
    // when the button is clicked.
    const QByteArray lines = test::collectionFile(test::samplePupils(400, 4));
    for (int i = 0; i < 20; ++i)
        big.write(lines);
    big.close();
    window.openFile(big.fileName());
    auto* progress = window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Abbrechen"));
    // The click only requests the stop; the end of the reading is reported later, through the
    // event loop that wait() runs.
    cancel->click();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());
    // Still the 40 pupils of the first file: a cancelled reading must not replace the collection,
    // not even with the part already read.
    EXPECT_EQ(window.collection().countedPupils(), 40);
    EXPECT_FALSE(window.isReading());
}

TEST(Model, EveryViewPassesTheModelTesterAndDrillsDownThroughTheProxy)
{
    TableModel model;
    // The tester is attached before the first table is set, so it also watches the change from one
    // table to the next; in Fatal mode a violation aborts the test run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int currentClass = 0; currentClass <= 5; ++currentClass)
        for (Table& table : allTables(sampleCollection(), Filter { currentClass }))
            model.setTable(std::move(table));

    // Sorted by the LK column, largest first: the top row's count is the pupils its cell carries.
    model.setTable(coursesTable(sampleCollection()));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(4, Qt::DescendingOrder);
    const QModelIndex top = proxy.index(0, 4);
    // The model knows only its own row order, so an index from the sorted proxy must be mapped
    // back before asking for the cell.
    const Cell* cell = model.cell(proxy.mapToSource(top));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(int(cell->pupils.size()), top.data().toInt());
    // Ties are allowed, hence GE. The order must be numeric: sorted as text, 9 would land above 12
    // and this loop would fail.
    for (int row = 1; row < proxy.rowCount(); ++row)
        EXPECT_GE(top.data().toInt(), proxy.index(row, 4).data().toInt());
    const QString subject = model.cell(proxy.mapToSource(top.siblingAtColumn(0)))->text;
    // The cell stores indices into the collection's pupils, so they must be looked up in the
    // collection the table was built from.
    for (int i : cell->pupils) {
        const auto& advanced = sampleCollection().pupils[std::size_t(i)].choice.advanced;
        EXPECT_TRUE(std::find(advanced.begin(), advanced.end(), subject) != advanced.end());
    }
}

// The window with the tab "Kursplanung": closing it with unsaved planning asks, and "Abbrechen" keeps it
// open; the menu "Bearbeiten" names the change its entries undo and redo.
TEST(Window, ClosingAsksBeforeUnsavedPlanningIsLost)
{
    MainWindow window;
    auto* tab = new PlanningTab;
    // Both variables are captured by reference: changing the answer later steers the next
    // question, and the counter shows whether one was asked.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    int asked = 0;
    // These callbacks replace the dialogs, so no modal box blocks the test.
    tab->setDialogs({ [&](QWidget*, const QString&) {
                         ++asked;
                         return answer;
                     },
        [](QWidget*, const PlanningTab::PathRequest&) { return QString(); }, [](QWidget*, const QString&) {} });
    window.setPlanningTab(tab);
    tab->setCollection(sampleCollection(), QStringLiteral("daten.agn"));
    window.show();
    // Loading a collection alone does not count as unsaved planning, so the window closes without
    // asking.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(asked, 0);

    window.show();
    // A spin box signals only a real change, so 11 must differ from the value it already shows.
    tab->findChild<QSpinBox*>(QStringLiteral("bandsSpin"))->setValue(11);
    auto* edit = window.findChild<QMenu*>(QStringLiteral("editMenu"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->actions().value(0)->text(), QStringLiteral("Rückgängig: Schienen: 11"));
    EXPECT_FALSE(window.close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible());
    answer = QMessageBox::Discard;
    EXPECT_TRUE(window.close());
    // The cancelled close left the planning unsaved, so the second attempt asks again.
    EXPECT_EQ(asked, 2);
}

TEST(Window, TakesMostOfALargeScreenAndNoMoreThanASmallOne)
{
    // The expected sizes are nine tenths of the screen, but at least the form's size, and then cut
    // to the screen. For 1920x1050 that gives 1728x945; for 1024x740, nine tenths would be less
    // than the form, so its 1100x720 applies and the width is cut to 1024.
    const QSize form(1100, 720);
    EXPECT_EQ(MainWindow::sizeFor(form, QSize(1024, 740)), QSize(1024, 720));
    EXPECT_EQ(MainWindow::sizeFor(form, QSize(1920, 1050)), QSize(1728, 945));
    EXPECT_EQ(MainWindow::sizeFor(form, QSize(800, 600)), QSize(800, 600));
}
