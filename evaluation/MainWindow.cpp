/*
 * Shows one collection file in six table views, lists the pupils behind a cell and exports the
 * tables. Opening a file evaluates it on a worker thread into a `Collection`; the views are then
 * rebuilt from that collection and the class picked in the filter. `fillView` keeps a copy of the
 * table beside the widget, because sorting moves the widget's rows while a double-click needs the
 * table's own row. The exports build their tables afresh from the same collection and filter, so
 * they need a file opened first.
 */
#include "evaluation/MainWindow.h"

#include "evaluation/export.h"
#include "ui_MainWindow.h"
#include "ui_PupilList.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace fw::evaluation {

namespace {
    void prepareView(QTableWidget* view)
    {
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectItems);
        view->setAlternatingRowColors(true);
        view->setWordWrap(false);
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
        view->verticalHeader()->setVisible(false);
        view->horizontalHeader()->setHighlightSections(false);
        view->horizontalHeader()->setStretchLastSection(true);
    }

    // Fills a table widget; numbers sort as numbers, and a count shows a hand over it as a hint that a
    // double-click lists the pupils behind it.
    void fill(QTableWidget* view, const Table& table)
    {
        // Sorting stays off while the cells go in: otherwise an item set in the sort column would
        // move its row at once, and the later cells of row r would land in another row.
        view->setSortingEnabled(false);
        view->clear();
        view->setColumnCount(int(table.header.size()));
        view->setRowCount(int(table.rows.size()));
        view->setHorizontalHeaderLabels(table.header);
        for (int r = 0; r < int(table.rows.size()); ++r) {
            const auto& cells = table.rows[std::size_t(r)];
            for (int c = 0; c < int(cells.size()); ++c) {
                const Cell& cell = cells[std::size_t(c)];
                auto* item = new QTableWidgetItem;
                if (cell.isNumber) {
                    // Stored as an int, 9 sorts before 10; as text, "10" would come first.
                    item->setData(Qt::DisplayRole, cell.text.toInt());
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                } else {
                    item->setText(cell.text);
                    if (cell.text.size() > 30)
                        item->setToolTip(cell.text); // the whole text where the column cuts it
                }
                // The row in the table, so that the cell is found again after sorting.
                item->setData(Qt::UserRole, r);
                // The line number in the pupils table carries one pupil without being a count, so
                // it gets no hint here although a double-click on it works.
                if (cell.isCount && !cell.pupils.empty())
                    item->setToolTip(QStringLiteral("Doppelklick: die %1 Schüler anzeigen").arg(cell.pupils.size()));
                // A count of 0 is greyed, as a double-click on it opens nothing.
                if (cell.isCount && cell.pupils.empty())
                    item->setForeground(view->palette().color(QPalette::Disabled, QPalette::Text));
                view->setItem(r, c, item);
            }
        }
        view->setSortingEnabled(true);
        // Column -1 means no sort column: the header loses the sort arrow left from the previous
        // table.
        view->sortByColumn(-1, Qt::AscendingOrder);
        view->resizeColumnsToContents();
        for (int c = 0; c < view->columnCount(); ++c)
            view->setColumnWidth(c, std::min(view->columnWidth(c), 360));
    }
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::MainWindow>())
{
    m_ui->setupUi(this);
    for (QTableWidget* view : { m_ui->pupilsView, m_ui->coursesView, m_ui->numbersView, m_ui->triplesView,
             m_ui->pairsView, m_ui->problemsView }) {
        prepareView(view);
        connect(view, &QTableWidget::cellDoubleClicked, this,
            [this, view](int row, int column) { showPupilsBehind(view, row, column); });
    }
    // In this mode the header sizes the columns itself and ignores widths set by code, so the
    // 360-pixel cap in `fill` does not apply to this view.
    m_ui->pairsView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(m_ui->openButton, &QPushButton::clicked, this, [this] {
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
    m_ui->xlsxButton->setVisible(xlsxAvailable());
    // The exports stay disabled until `openFile` has succeeded, since they take their suggested
    // folder from `m_path` and their content from `m_collection`.
    for (QPushButton* button : { m_ui->csvButton, m_ui->xlsxButton, m_ui->pdfButton })
        button->setEnabled(false);
    showViews();
}

// Defined here because the `unique_ptr` needs the complete `Ui::MainWindow` to delete it; the
// header only declares that class.
MainWindow::~MainWindow() = default;

Filter MainWindow::filter() const
{
    // The index in the combo box is itself the class code: 0 lets all classes through, and 2 keeps
    // the pupils whose `currentClass` is 2. The order of its entries must therefore match the
    // codes.
    return Filter { m_ui->classFilter->currentIndex() };
}

// Also returns false when the user cancels. Until the evaluation is through, no member changes, so
// after a failure or a cancel the previous file stays in view.
bool MainWindow::openFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, windowTitle(),
            QStringLiteral("Die Datei „%1“ kann nicht gelesen werden:\n%2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    // The reading runs on a thread of its own; the window shows a progress bar when it takes longer than
    // a moment, and "Abbrechen" stops it.
    std::atomic<qint64> done { 0 };
    std::atomic<bool> cancelled { false };
    Collection result;
    // The lambda works on locals of this function by reference, so the function must not return
    // before the thread has ended. Only the two atomics are touched by both threads while it runs.
    QThread* worker = QThread::create([&] {
        result = evaluate(bytes, [&](qint64 d, qint64) {
            done = d;
            return !cancelled.load();
        });
    });
    QProgressDialog progress(QStringLiteral("„%1“ wird gelesen und geprüft …").arg(QFileInfo(path).fileName()),
        QStringLiteral("Abbrechen"), 0, 1000, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setValue(0);
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        if (progress.wasCanceled())
            cancelled = true;
        // Reaching the maximum of 1000 would reset and hide the dialog by itself. `evaluate`
        // reports 1000 before it resolves the duplicates, so the bar is held at 999 until the
        // worker is done.
        progress.setValue(int(std::min<qint64>(done.load(), 999)));
    });
    tick.start(50);
    // `finished` reaches the loop as a queued event, and nothing handles events between here and
    // `exec()`. Were it delivered earlier, `quit()` would have no effect and the loop would wait
    // forever.
    worker->start();
    loop.exec();
    // `finished` is emitted shortly before the thread really ends, and a `QThread` must not be
    // deleted while running. After the wait, `result` belongs to this thread alone.
    worker->wait();
    delete worker;
    tick.stop();
    progress.reset();
    if (cancelled) {
        statusBar()->showMessage(QStringLiteral("Lesen abgebrochen."));
        return false;
    }

    m_collection = std::move(result);
    m_path = path;
    m_ui->fileLabel->setText(QStringLiteral("%1 (nur gelesen)").arg(QDir::toNativeSeparators(path)));
    setWindowTitle(QStringLiteral("Fächerwahl-Auswertung – %1").arg(QFileInfo(path).fileName()));
    for (QPushButton* button : { m_ui->csvButton, m_ui->xlsxButton, m_ui->pdfButton })
        button->setEnabled(true);
    showViews();
    return true;
}

// Rebuilds every view from `m_collection`. The problems take no filter, so their tab and the
// status line speak of the whole file, while the number on the pupils tab follows the class
// filter.
void MainWindow::showViews()
{
    const Filter f = filter();
    fillView(m_ui->pupilsView, pupilsTable(m_collection, f));
    fillView(m_ui->coursesView, coursesTable(m_collection, f));
    fillView(m_ui->numbersView, combinationNumbersTable(m_collection, f));
    fillView(m_ui->triplesView, triplesTable(m_collection, f));
    fillView(m_ui->pairsView, pairsTable(m_collection, f));
    fillView(m_ui->problemsView, problemsTable(m_collection));
    m_ui->tabs->setTabText(0, QStringLiteral("Schüler (%1)").arg(m_ui->pupilsView->rowCount()));
    m_ui->tabs->setTabText(3, QStringLiteral("Probleme/ersetzte Zeilen (%1)").arg(m_collection.problems.size()));
    // The figures need not add up to the lines read: a record counted behind a fragment is among
    // the pupils and also raises `problemLines`.
    if (!m_path.isEmpty())
        statusBar()->showMessage(QStringLiteral("%1 Zeilen gelesen: %2 Schüler gezählt, %3 Zeilen mit Problemen, "
                                                "%4 ersetzte Zeilen. Doppelklick auf eine Zahl zeigt die Schüler.")
                                     .arg(m_collection.lines)
                                     .arg(m_collection.countedPupils())
                                     .arg(m_collection.problemLines)
                                     .arg(m_collection.replacedLines));
}

void MainWindow::fillView(QTableWidget* view, const Table& table)
{
    // The row numbers that `fill` stores in the items index this copy, so the two must be replaced
    // together.
    m_shown[view] = table;
    fill(view, table);
}

void MainWindow::showPupilsBehind(QTableWidget* view, int row, int column)
{
    const QTableWidgetItem* item = view->item(row, column);
    if (!item)
        return;
    const Table& table = m_shown[view];
    // `row` is the place on the screen. If sorting has moved table row 12 to the top, `row` is 0
    // and the item still says 12.
    const int tableRow = item->data(Qt::UserRole).toInt();
    const Cell& cell = table.rows[std::size_t(tableRow)][std::size_t(column)];
    if (cell.pupils.empty())
        return;
    QDialog dialog(this);
    Ui::PupilList ui;
    ui.setupUi(&dialog);
    const QString rowName = table.rows[std::size_t(tableRow)][0].text;
    ui.heading->setText(cell.isCount ? QStringLiteral("%1 – %2, %3: %4 Schüler")
                                           .arg(table.title, rowName, table.header[column])
                                           .arg(cell.pupils.size())
                                     : QStringLiteral("Zeile %1").arg(rowName));
    dialog.setWindowTitle(QStringLiteral("Schülerliste"));
    prepareView(ui.pupilsView);
    // `fill` rather than `fillView`: this view dies with the dialog, and its pointer must not stay
    // behind as a key in `m_shown`. The pupils are indices into `m_collection.pupils`.
    fill(ui.pupilsView, pupilsTable(m_collection, cell.pupils));
    dialog.exec();
}

void MainWindow::exportCsv()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Ordner für die CSV-Dateien"), QFileInfo(m_path).path());
    if (folder.isEmpty())
        return;
    QStringList written;
    // Writes one file per table, named after `table.name`. The first error ends the export, and
    // files written before it stay in the folder.
    for (const Table& table : allTables(m_collection, filter())) {
        const QString path = QDir(folder).filePath(table.name + QStringLiteral(".csv"));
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
        QFileInfo(m_path).path() + QStringLiteral("/faecherwahl.xlsx"), QStringLiteral("Arbeitsmappe (*.xlsx)"));
    if (path.isEmpty())
        return;
    // An empty string from the writer means success. The tables come in the order of `allTables`,
    // whatever sorting the views show.
    if (const QString error = writeXlsx(allTables(m_collection, filter()), path); !error.isEmpty())
        QMessageBox::warning(this, windowTitle(), error);
    else
        statusBar()->showMessage(QStringLiteral("Geschrieben: %1").arg(QDir::toNativeSeparators(path)));
}

void MainWindow::exportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("PDF-Bericht speichern"),
        QFileInfo(m_path).path() + QStringLiteral("/faecherwahl.pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // The report gets the collection and the filter instead of finished tables, plus the path of
    // the source file.
    if (const QString error = writePdfReport(m_collection, filter(), m_path, path); !error.isEmpty())
        QMessageBox::warning(this, windowTitle(), error);
    else
        statusBar()->showMessage(QStringLiteral("Geschrieben: %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace fw::evaluation
