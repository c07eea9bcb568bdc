#pragma once
// The coordinator's window: opens a collection file read-only and shows its views in tabs.
#include "evaluation/collection.h"

#include <QFutureWatcher>
#include <QMainWindow>
#include <memory>
#include <vector>

class QTableView;
class QSortFilterProxyModel;
class QProgressDialog;
namespace Ui {
class MainWindow;
}

namespace fw::coordinator {

using evaluation::Collection;
using evaluation::Decisions;
using evaluation::FileEvaluation;
using evaluation::Filter;
using evaluation::Table;

class PlanningTab;
class TableModel;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Starts reading and checking the file on a worker thread; the window shows a progress bar when that
    // takes longer than a moment, and "Abbrechen" stops it. readingFinished tells how it ended (after
    // telling the user why the file could not be read).
    void openFile(const QString& path);
    bool isReading() const;

    // A tab of its own, after the views (a further part of the program adds its page here).
    int addTab(QWidget* page, const QString& title);
    // The tab "Kursplanung": it plans the pupils of the file read last, its undo and redo are the menu
    // "Bearbeiten", and its unsaved work is asked about before another file is read or the window closes.
    void setPlanningTab(PlanningTab* tab);

    // The window's size for a screen of this available size: the form's size on a small screen (never
    // larger than the screen), most of a large one.
    static QSize sizeFor(QSize formSize, QSize available);

    // The decisions file beside the exports; read at once when it exists.
    void setDecisionsFile(const QString& path);

    const Collection& collection() const { return m_collection; }
    // The file whose collection is shown; empty before one was read.
    const QString& currentFile() const { return m_path; }
    Filter filter() const;

signals:
    void readingFinished(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct View {
        QTableView* view;
        TableModel* model;
        QSortFilterProxyModel* proxy;
    };
    View makeView(QTableView* view);
    void showViews();
    void showTable(View& view, Table table);
    void showPupilsBehind(const View& view, const QModelIndex& proxyIndex);
    void readingDone();
    void letLineCount(int line);
    bool refuseSameFile(const QString& path);
    void exportCsv();
    void exportXlsx();
    void exportPdf();
    QString exportFolder() const;

    std::unique_ptr<Ui::MainWindow> m_ui;
    Collection m_collection;
    QString m_path;
    QString m_reading; // the file being read
    QString m_decisionsPath;
    QString m_lastFolder;
    Decisions m_decisions;
    std::vector<View> m_views; // pupils, courses, numbers, triples, pairs, problems
    QFutureWatcher<FileEvaluation> m_watcher;
    QProgressDialog* m_progress = nullptr;
    PlanningTab* m_planning = nullptr;
};

} // namespace fw::coordinator
