#pragma once
// The coordinator's window: opens a collection file read-only and shows its views in tabs.
#include "evaluation/collection.h"

#include <QMainWindow>
#include <map>
#include <memory>

class QTableWidget;
namespace Ui {
class MainWindow;
}

namespace fw::evaluation {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads and checks the file, with a progress bar when that takes longer than a moment. False (after
    // telling the user why) when the file cannot be read.
    bool openFile(const QString& path);

private:
    void showViews();
    void fillView(QTableWidget* view, const Table& table);
    void showPupilsBehind(QTableWidget* view, int row, int column);
    void exportCsv();
    void exportXlsx();
    void exportPdf();
    Filter filter() const;

    std::unique_ptr<Ui::MainWindow> m_ui;
    Collection m_collection;
    QString m_path;
    std::map<QTableWidget*, Table> m_shown; // the table each view shows
};

} // namespace fw::evaluation
