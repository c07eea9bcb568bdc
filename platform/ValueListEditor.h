#pragma once
// The two-column key/value grid: a title row, fixed keys, editable values that hold any text, a current
// data row, a key-press event, no scroll bars; rows cannot be added, deleted or moved.
#include <QChar>
#include <QStringList>
#include <QTableWidget>

namespace fw {

class ValueListEditor : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList keys READ keys WRITE setKeys)

public:
    explicit ValueListEditor(QWidget* parent = nullptr);

    QStringList keys() const;
    void setKeys(const QStringList& keys); // data rows 1..n, all values empty
    int dataRowCount() const { return rowCount(); }

    // Data rows are numbered from 1; row 0 is the title row.
    QString value(int row) const;
    void setValue(int row, const QString& value); // as typing does: the row becomes current
    QString key(int row) const;

    int currentDataRow() const { return currentRow() + 1; }
    void setCurrentDataRow(int row);

    // A character key pressed in the grid or in its cell editor: the key-press event fires first, then the
    // grid's own handling follows (Enter ends the editing of a cell).
    void pressKey(QChar key);

signals:
    void keyPressed(QChar key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* indexWidgetEditor() const;
};

} // namespace fw
