/*
 * Builds the window, reads one collection file at a time on a worker thread and shows it as tables
 * that can be filtered, sorted and exported. openFile starts the worker, readingDone takes its
 * result into m_collection and m_path on the window's thread, and showViews rebuilds the tables
 * from there. A double-click goes back from a cell to the pupils behind it, or on a problem line
 * to letLineCount, which saves a decision and reads the file again. The exports build their tables
 * afresh from m_collection and the current filter, and each target is first compared with the
 * collection file. A reading that fails or is cancelled leaves the collection and path of the last
 * good one in place.
 */
#include "coordinator/MainWindow.h"

#include "coordinator/PlanningTab.h"
#include "coordinator/TableModel.h"
#include "evaluation/export.h"
#include "ui_MainWindow.h"
#include "ui_PupilList.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPromise>
#include <QSortFilterProxyModel>
#include <QtConcurrent/QtConcurrentRun>

namespace fw::coordinator {

using namespace fw::evaluation;

namespace {
    // Indexes m_views, so the order must be that of the list in the constructor. These are not tab
    // positions: Problems is 5 here, while its tab is number 3.
    enum ViewIndex { Pupils, Courses, Numbers, Triples, Pairs, Problems };

    // Shared by the window's views and the pupil list dialog, so a change here shows in both.
    // Sorting is done by the proxy each view gets, which leaves the rows of the TableModel as they
    // are.
    void prepareView(QTableView* view)
    {
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectItems);
        view->setAlternatingRowColors(true);
        view->setWordWrap(false);
        view->setSortingEnabled(true);
        // The row height follows the font, with 8 pixels to spare: a font 16 pixels high gives
        // rows of 24.
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
        view->verticalHeader()->setVisible(false);
        view->horizontalHeader()->setHighlightSections(false);
        view->horizontalHeader()->setStretchLastSection(true);
    }

    void fitColumns(QTableView* view)
    {
        view->sortByColumn(-1, Qt::AscendingOrder); // the table's own order until a header is clicked
        // Widths come from the contents but are capped, so one long text cannot push the other
        // columns out of sight: 500 pixels become 360, 120 stay 120.
        view->resizeColumnsToContents();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            view->setColumnWidth(c, std::min(view->columnWidth(c), 360));
    }
} // namespace

// The views are made before the signals are connected, because showViews and the double-click
// handlers index m_views by ViewIndex and need its six entries.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::MainWindow>())
{
    m_ui->setupUi(this);
    for (QTableView* view : { m_ui->pupilsView, m_ui->coursesView, m_ui->numbersView, m_ui->triplesView,
             m_ui->pairsView, m_ui->problemsView })
        m_views.push_back(makeView(view));
    m_ui->pairsView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The handler keeps the index i and looks the view up when the click comes, so it holds no
    // reference into the vector.
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        connect(m_views[i].view, &QTableView::doubleClicked, this, [this, i](const QModelIndex& index) {
            if (i == Problems) {
                // The click names a row as sorted on screen. mapToSource turns it into the row of
                // the table, whose column 0 holds the line number as text.
                const QModelIndex source = m_views[i].proxy->mapToSource(index);
                if (const Cell* line = m_views[i].model->cell(source.siblingAtColumn(0)))
                    letLineCount(line->text.toInt());
                return;
            }
            showPupilsBehind(m_views[i], index);
        });
    }
    // The question about unsaved planning comes before the file dialog; a refusal there ends the
    // whole action, with the old file still shown.
    connect(m_ui->openButton, &QPushButton::clicked, this, [this] {
        // Another file replaces the year in the course planning.
        if (m_planning && !m_planning->mayDiscardChanges())
            return;
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Sammeldatei öffnen"),
            m_path.isEmpty() ? QDir::homePath() : QFileInfo(m_path).path(),
            QStringLiteral("Sammeldatei (*.agn);;Alle Dateien (*)"));
        if (!path.isEmpty())
            openFile(path);
    });
    connect(m_ui->classFilter, &QComboBox::currentIndexChanged, this, [this] { showViews(); });
    connect(m_ui->csvButton, &QPushButton::clicked, this, &MainWindow::exportCsv);
    connect(m_ui->xlsxButton, &QPushButton::clicked, this, &MainWindow::exportXlsx);
    connect(m_ui->pdfButton, &QPushButton::clicked, this, &MainWindow::exportPdf);
    connect(&m_watcher, &QFutureWatcher<FileEvaluation>::finished, this, &MainWindow::readingDone);
    // The button is hidden altogether where the program cannot write workbooks, so exportXlsx
    // cannot be reached from it.
    m_ui->xlsxButton->setVisible(xlsxAvailable());
    for (QPushButton* button : { m_ui->csvButton, m_ui->xlsxButton, m_ui->pdfButton })
        button->setEnabled(false);
    // With no file read yet, this fills the views from the default collection, which gives them
    // their columns and the tabs their counts.
    showViews();
}

MainWindow::~MainWindow()
{
    // The worker may still be reading: stop it and wait, so that it never reports to a window that is gone.
    m_watcher.disconnect(this);
    // Cancelling does not end the thread by itself. It sets the state that the progress callback
    // in openFile reads and passes on to evaluateFile, so the wait below lasts until the worker
    // comes back.
    m_watcher.cancel();
    m_watcher.waitForFinished();
}

// Both models are children of the window and are deleted with it; the returned View holds plain
// pointers and owns nothing.
MainWindow::View MainWindow::makeView(QTableView* view)
{
    auto* model = new TableModel(this);
    auto* proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(model);
    view->setModel(proxy);
    prepareView(view);
    return { view, model, proxy };
}

// Pages are appended, so the positions 0 and 3 that showViews uses for its tab titles stay right.
int MainWindow::addTab(QWidget* page, const QString& title)
{
    return m_ui->tabs->addTab(page, title);
}

// A second call would add another tab, menu and connection. Until it is called m_planning is null,
// and opening and closing go ahead without a question.
void MainWindow::setPlanningTab(PlanningTab* tab)
{
    m_planning = tab;
    addTab(tab, QStringLiteral("Kursplanung"));
    // readingDone has replaced m_collection and m_path before it emits the signal, so the tab gets
    // the new pair. After a failed reading the tab is not touched and keeps its plan. With the tab
    // as context, the connection ends when the tab is destroyed.
    connect(this, &MainWindow::readingFinished, tab, [this, tab](bool ok) {
        if (ok)
            tab->setCollection(m_collection, m_path);
    });
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    edit->setObjectName(QStringLiteral("editMenu"));
    edit->addAction(tab->undoAction());
    edit->addAction(tab->redoAction());
    // The shortcuts work wherever the focus is in the window, as the menu's entries do.
    for (QAction* action : { tab->undoAction(), tab->redoAction() })
        action->setShortcutContext(Qt::WindowShortcut);
}

QSize MainWindow::sizeFor(QSize formSize, QSize available)
{
    // Most of a large screen, so that the band plan and the tables have room; never beyond the screen.
    const QSize most = available * 9 / 10;
    // Growing comes before bounding, so the screen has the last word. A form of 1000 x 700 on 1920
    // x 1080 becomes 1728 x 972; on 1024 x 600 it first stays 1000 x 700, as most is 922 x 540,
    // and is then cut to 1000 x 600.
    return formSize.expandedTo(most).boundedTo(available);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // An ignored close event keeps the window open, which is how a "no" to discarding the
    // planning's changes takes effect.
    if (m_planning && !m_planning->mayDiscardChanges()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Carries the position of the chosen entry, not its text, so reordering the entries of the class
// box in the form changes what is filtered. The views and the exports all take their filter from
// here.
Filter MainWindow::filter() const
{
    return Filter { m_ui->classFilter->currentIndex() };
}

bool MainWindow::isReading() const
{
    return m_watcher.isRunning();
}

// The decisions reach the figures with the next openFile, which hands the worker a copy; a
// collection already shown does not change. The path is kept as the place where letLineCount
// writes.
void MainWindow::setDecisionsFile(const QString& path)
{
    m_decisionsPath = path;
    if (const QString error = readDecisions(path, m_decisions); !error.isEmpty())
        QMessageBox::warning(this, windowTitle(), error);
}

// A call during a running reading is dropped without a signal. Otherwise each call ends in
// readingDone, which emits readingFinished once.
void MainWindow::openFile(const QString& path)
{
    if (isReading())
        return;
    // Kept apart from m_path, which goes on naming the file that is shown. readingDone copies it
    // over on success only.
    m_reading = path;
    // The exports stay locked until readingDone, which opens them again if there is a collection
    // to export, be it the new one or the last.
    for (QPushButton* button : { m_ui->openButton, m_ui->csvButton, m_ui->xlsxButton, m_ui->pdfButton })
        button->setEnabled(false);
    m_progress = new QProgressDialog(QStringLiteral("„%1“ wird gelesen und geprüft …").arg(QFileInfo(path).fileName()),
        QStringLiteral("Abbrechen"), 0, 1000, this);
    m_progress->setWindowTitle(windowTitle());
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(400);
    // Reaching the end must not make the dialog hide or reset itself; taking it down is left to
    // readingDone.
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    m_progress->setValue(0);
    // Held at 999 of 1000, so the bar does not look full while the result is still on its way to
    // readingDone. The dialog is the context object, so the connection goes with it.
    connect(&m_watcher, &QFutureWatcher<FileEvaluation>::progressValueChanged, m_progress,
        [progress = m_progress](int value) { progress->setValue(std::min(value, 999)); });
    connect(m_progress, &QProgressDialog::canceled, &m_watcher, &QFutureWatcher<FileEvaluation>::cancel);
    // The worker gets its own copies of the path and the decisions and touches no member of the
    // window, so no lock is needed.
    const Decisions decisions = m_decisions;
    // The watcher's signals are connected before the future is set, so that none of a fast
    // reading's are missed.
    m_watcher.setFuture(QtConcurrent::run(
        [path, decisions](QPromise<FileEvaluation>& promise) {
            promise.setProgressRange(0, 1000);
            // The callback does two jobs: its first argument moves the progress bar, and its
            // return value false is how a cancel reaches evaluateFile.
            FileEvaluation result = evaluateFile(
                path,
                [&](qint64 done, qint64) {
                    promise.setProgressValue(int(done));
                    return !promise.isCanceled();
                },
                decisions);
            // A cancelled future takes no more results, so after a cancel readingDone may find a
            // result count of 0.
            promise.addResult(std::move(result));
        }));
}

// The one end of every reading, whether it succeeded, failed or was cancelled. It runs on the
// window's thread, so it may change members and widgets freely.
void MainWindow::readingDone()
{
    // A modal progress dialog processes events inside its own setValue(), so the watcher's end can arrive
    // while the dialog is still on the stack: it may only go when control is back in the event loop.
    if (m_progress) {
        m_progress->disconnect(this);
        m_progress->hide();
        m_progress->setParent(nullptr); // no longer one of the window's children
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    m_ui->openButton->setEnabled(true);
    // After a failure the exports come back only if an earlier file is still shown.
    const bool loaded = !m_path.isEmpty();
    for (QPushButton* button : { m_ui->csvButton, m_ui->xlsxButton, m_ui->pdfButton })
        button->setEnabled(loaded);
    const QFuture<FileEvaluation> future = m_watcher.future();
    // The order of the tests matters: result() may be asked only once a result is there, and
    // complete only once there is a collection. A collection that is not complete is turned down
    // like a missing one, so no partial figures are shown.
    if (future.isCanceled() || future.resultCount() == 0 || !future.result().collection
        || !future.result().collection->complete) {
        // The worker's own error goes into a message box. Without one the ending is treated as the
        // user's cancel and gets just a line in the status bar.
        if (future.resultCount() > 0 && !future.result().error.isEmpty())
            QMessageBox::warning(this, windowTitle(), future.result().error);
        else
            statusBar()->showMessage(QStringLiteral("Lesen abgebrochen."));
        emit readingFinished(false);
        return;
    }
    // From here on the new file replaces the old one. Collection, path and views must all be in
    // place before readingFinished, since the planning tab takes the collection and the path from
    // it.
    m_collection = std::move(*future.result().collection);
    m_path = m_reading;
    // A long path is cut at the window's edge; the whole of it is in the tooltip.
    m_ui->fileLabel->setText(QStringLiteral("%1 (nur gelesen)").arg(QDir::toNativeSeparators(m_path)));
    m_ui->fileLabel->setToolTip(QDir::toNativeSeparators(m_path));
    setWindowTitle(QStringLiteral("Fächerwahl-Auswertung – %1").arg(QFileInfo(m_path).fileName()));
    for (QPushButton* button : { m_ui->csvButton, m_ui->xlsxButton, m_ui->pdfButton })
        button->setEnabled(true);
    showViews();
    emit readingFinished(true);
}

// Rebuilds every table from m_collection, at the start, after a reading and whenever the class
// filter changes.
void MainWindow::showViews()
{
    const Filter f = filter();
    showTable(m_views[Pupils], pupilsTable(m_collection, f));
    showTable(m_views[Courses], coursesTable(m_collection, f));
    showTable(m_views[Numbers], combinationNumbersTable(m_collection, f));
    showTable(m_views[Triples], triplesTable(m_collection, f));
    showTable(m_views[Pairs], pairsTable(m_collection, f));
    // The problems table takes no filter, so its lines stay visible whichever class is chosen.
    showTable(m_views[Problems], problemsTable(m_collection));
    // 0 and 3 are positions in the tab widget. The number of pupils is that of the filtered table
    // and changes with the class.
    m_ui->tabs->setTabText(0, QStringLiteral("Schüler (%1)").arg(m_views[Pupils].model->rowCount()));
    // Problems that are counted but not kept in the list are added: 200 in the list and 15
    // unlisted give 215 in the title.
    m_ui->tabs->setTabText(3,
        QStringLiteral("Probleme/ersetzte Zeilen (%1)").arg(m_collection.problems.size() + m_collection.unlistedProblems));
    if (m_path.isEmpty())
        return;
    // These figures are those of the whole file and ignore the filter.
    QString message = QStringLiteral("%1 Zeilen gelesen: %2 Schüler gezählt, %3 Zeilen mit Problemen, %4 ersetzte "
                                     "Zeilen. Doppelklick auf eine Zahl zeigt die Schüler.")
                          .arg(m_collection.lines)
                          .arg(m_collection.countedPupils())
                          .arg(m_collection.problemLines)
                          .arg(m_collection.replacedLines);
    if (m_collection.conflictLines > 0)
        message += QStringLiteral(" %1 Zeilen mehrfach gespeicherter Schüler warten auf eine Entscheidung "
                                  "(Reiter „Probleme“, Doppelklick auf die Zeile, die zählen soll).")
                       .arg(m_collection.conflictLines);
    statusBar()->showMessage(message);
}

// A new table resets sorting and widths, so a sort order the user has clicked is lost when the
// filter changes.
void MainWindow::showTable(View& view, Table table)
{
    view.model->setTable(std::move(table));
    fitColumns(view.view);
}

// Lists the pupils a cell was counted from. A cell that carries no pupils, such as a plain label,
// opens nothing.
void MainWindow::showPupilsBehind(const View& view, const QModelIndex& proxyIndex)
{
    const QModelIndex source = view.proxy->mapToSource(proxyIndex);
    const Cell* cell = view.model->cell(source);
    if (!cell || cell->pupils.empty())
        return;
    const Table& table = view.model->table();
    // The dialog, its model and its proxy can live on the stack because exec() returns only after
    // the dialog has closed. The pointers into the view's table are used up before that.
    QDialog dialog(this);
    Ui::PupilList ui;
    ui.setupUi(&dialog);
    const QString rowName = view.model->cell(source.siblingAtColumn(0))->text;
    // A count is headed by table, row, column and number; other cells are headed by the name of
    // their row alone.
    ui.heading->setText(cell->isCount ? QStringLiteral("%1 – %2, %3: %4 Schüler")
                                            .arg(table.title, rowName, table.header[source.column()])
                                            .arg(cell->pupils.size())
                                      : QStringLiteral("Zeile %1").arg(rowName));
    dialog.setWindowTitle(QStringLiteral("Schülerliste"));
    TableModel model;
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    ui.pupilsView->setModel(&proxy);
    prepareView(ui.pupilsView);
    model.setTable(pupilsTable(m_collection, cell->pupils));
    fitColumns(ui.pupilsView);
    dialog.exec();
}

// The coordinator has compared the signed sheet: this line counts for its pupil. Kept in the decisions
// file beside the exports, never in the collection file, and the file is read again under it.
void MainWindow::letLineCount(int line)
{
    // Only a line listed as a conflict can be chosen. A double-click on another kind of problem
    // finds nothing and ends here.
    const auto at = std::find_if(m_collection.problems.begin(), m_collection.problems.end(),
        [&](const ProblemLine& p) { return p.line == line && p.kind == ProblemLine::Kind::Conflict; });
    if (at == m_collection.problems.end())
        return;
    const std::vector<int> lines = linesOfPupil(m_collection, line);
    const auto chosen = std::find_if(lines.begin(), lines.end(),
        [&](int i) { return m_collection.pupils[std::size_t(i)].line == line; });
    if (chosen == lines.end())
        return;
    const PupilLine& p = m_collection.pupils[std::size_t(*chosen)];
    if (QMessageBox::question(this, windowTitle(),
            QStringLiteral("Soll für %1, %2 (geboren %3) die Zeile %4 zählen, wie auf dem unterschriebenen Blatt?")
                .arg(p.fields.rows[1], p.fields.rows[2], p.fields.rows[3])
                .arg(line))
        != QMessageBox::Yes)
        return;
    if (m_decisionsPath.isEmpty()) {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Entscheidungen speichern"),
            QDir(exportFolder()).filePath(QStringLiteral("entscheidungen.txt")),
            QStringLiteral("Entscheidungen (*.txt)"), nullptr, QFileDialog::DontConfirmOverwrite);
        // The decisions file is written like an export, so it too may not be the collection file.
        if (path.isEmpty() || refuseSameFile(path))
            return;
        // Must come before the copy below, so that decisions already in the chosen file are part
        // of it.
        setDecisionsFile(path);
    }
    // The decision goes into a copy, which replaces m_decisions only once it is on disk. If
    // writing fails, the program goes on with the decisions it had.
    Decisions decisions = m_decisions;
    decide(decisions, m_collection, *chosen);
    if (const QString error = writeFile(m_decisionsPath, decisionsBytes(decisions)); !error.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    m_decisions = std::move(decisions);
    // Reading again is what applies the decision to the counts. It has to follow the assignment
    // above, as openFile copies m_decisions for the worker.
    openFile(m_path);
}

// Where a save dialog starts: the folder of the last export, else that of the decisions file, else
// that of the collection file.
QString MainWindow::exportFolder() const
{
    if (!m_lastFolder.isEmpty())
        return m_lastFolder;
    if (!m_decisionsPath.isEmpty())
        return QFileInfo(m_decisionsPath).path();
    return QFileInfo(m_path).path();
}

// True means stop: the user has already been told why, and the caller has just to return.
bool MainWindow::refuseSameFile(const QString& path)
{
    const QString refusal = sameFileRefusal(path, m_path);
    if (refusal.isEmpty())
        return false;
    QMessageBox::warning(this, windowTitle(), refusal);
    return true;
}

void MainWindow::exportCsv()
{
    const QString folder
        = QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner für die CSV-Dateien"), exportFolder());
    if (folder.isEmpty())
        return;
    const std::vector<Table> tables = allTables(m_collection, filter());
    // All targets are checked before the first is written, so a refusal leaves the folder
    // untouched.
    for (const Table& table : tables)
        if (refuseSameFile(QDir(folder).filePath(table.name + QStringLiteral(".csv"))))
            return;
    // Remembered only now, so a folder that was refused is not offered again by exportFolder.
    m_lastFolder = folder;
    QStringList written;
    for (const Table& table : tables) {
        const QString path = QDir(folder).filePath(table.name + QStringLiteral(".csv"));
        // The first failure ends the export; the files written before it stay, and the message
        // naming the written files does not appear.
        if (const QString error = writeFile(path, csvBytes(table)); !error.isEmpty()) {
            QMessageBox::warning(this, windowTitle(), error);
            return;
        }
        written.append(table.name + QStringLiteral(".csv"));
    }
    statusBar()->showMessage(QStringLiteral("Geschrieben in %1: %2")
                                 .arg(QDir::toNativeSeparators(folder), written.join(QStringLiteral(", "))));
}

void MainWindow::exportXlsx()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Arbeitsmappe speichern"),
        QDir(exportFolder()).filePath(QStringLiteral("faecherwahl.xlsx")), QStringLiteral("Arbeitsmappe (*.xlsx)"));
    if (path.isEmpty() || refuseSameFile(path))
        return;
    m_lastFolder = QFileInfo(path).path();
    // An error means the export failed. Cut sheets or cells mean it succeeded with less in it, so
    // the user is told and the status line below still reports the file.
    const XlsxResult result = writeXlsx(allTables(m_collection, filter()), path);
    if (!result.error.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), result.error);
        return;
    }
    if (!result.cutSheets.isEmpty() || result.cutCells > 0)
        QMessageBox::information(this, windowTitle(),
            QStringLiteral("Die Arbeitsmappe ist gekürzt: %1 hat mehr Zeilen, als ein Arbeitsblatt fassen kann, und %2 "
                           "Zellen sind mit „…“ gekürzt. Alle Angaben stehen vollständig in den CSV-Dateien.")
                .arg(result.cutSheets.isEmpty() ? QStringLiteral("kein Blatt") : result.cutSheets.join(QStringLiteral(", ")))
                .arg(result.cutCells));
    statusBar()->showMessage(QStringLiteral("Geschrieben: %1").arg(QDir::toNativeSeparators(path)));
}

void MainWindow::exportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("PDF-Bericht speichern"),
        QDir(exportFolder()).filePath(QStringLiteral("faecherwahl.pdf")), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty() || refuseSameFile(path))
        return;
    m_lastFolder = QFileInfo(path).path();
    // Takes two paths: first the collection file the report is about, then the file to write.
    if (const QString error = writePdfReport(m_collection, filter(), m_path, path); !error.isEmpty())
        QMessageBox::warning(this, windowTitle(), error);
    else
        statusBar()->showMessage(QStringLiteral("Geschrieben: %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace fw::coordinator
