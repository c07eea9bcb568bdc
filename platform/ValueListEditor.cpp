/*
 * Shows fixed captions beside values the user types, one pair per row, and signals key presses to
 * whoever listens. setKeys builds the rows that the other methods read and write. Enter arrives by
 * two routes, keyPressEvent when the grid has the focus and eventFilter when a cell editor has it,
 * and both end in pressKey, which signals it and then stores the typed value. Data rows count from
 * 1 in the methods that take a row, while Qt's own calls count from 0.
 */
#include "platform/ValueListEditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace fw {

namespace {
    // Cell editors report Enter to the grid, as the grid's own editor does, so that the key-press event
    // also fires while a value is being typed.
    class ValueDelegate : public QStyledItemDelegate {
    public:
        ValueDelegate(ValueListEditor* grid)
            : QStyledItemDelegate(grid)
            , m_grid(grid)
        {
        }
        QWidget* createEditor(
            QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
        {
            QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
            editor->installEventFilter(m_grid);
            return editor;
        }

    private:
        ValueListEditor* m_grid;
    };

    bool isEnter(const QKeyEvent* e)
    {
        return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    }
} // namespace

ValueListEditor::ValueListEditor(QWidget* parent)
    : QTableWidget(parent)
{
    setColumnCount(2);
    setHorizontalHeaderLabels({ QStringLiteral("Feld"), QStringLiteral("Eintrag") });
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(25);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setFixedHeight(25);
    setColumnWidth(0, 500);
    // With both scroll bars off, everything is in view at once only if the grid is large enough:
    // 794 pixels for the columns, and 25 for the header plus 25 per row, so 100 for three rows,
    // besides the frame.
    setColumnWidth(1, 294);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No delayed edit on a click of the selected cell: a click opens the value at once (below).
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(false);
    // A view does not own its delegate; the grid passed as parent deletes it.
    setItemDelegateForColumn(1, new ValueDelegate(this));
}

QStringList ValueListEditor::keys() const
{
    QStringList result;
    // Relies on setKeys having filled each row, since item() gives null for a cell that was never
    // set.
    for (int r = 0; r < rowCount(); ++r)
        result << item(r, 0)->text();
    return result;
}

void ValueListEditor::setKeys(const QStringList& keys)
{
    setRowCount(int(keys.size()));
    for (int r = 0; r < rowCount(); ++r) {
        auto* keyItem = new QTableWidgetItem(keys[r]);
        // Enabled alone, without selectable or editable, keeps the caption from being typed over.
        keyItem->setFlags(Qt::ItemIsEnabled);
        setItem(r, 0, keyItem);
        auto* valueItem = new QTableWidgetItem(QString());
        valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        setItem(r, 1, valueItem);
    }
    // Because of the CurrentChanged trigger, this also opens the first value for typing.
    setCurrentCell(0, 1);
}

QString ValueListEditor::value(int row) const
{
    // With three rows, 3 reads grid row 2, while 0 and 4 give an empty string.
    const QTableWidgetItem* it = (row >= 1 && row <= rowCount()) ? item(row - 1, 1) : nullptr;
    return it ? it->text() : QString();
}

void ValueListEditor::setValue(int row, const QString& text)
{
    if (row < 1 || row > rowCount())
        return;
    // Filling a value also moves the current cell to its row.
    setCurrentDataRow(row);
    item(row - 1, 1)->setText(text);
}

QString ValueListEditor::key(int row) const
{
    const QTableWidgetItem* it = (row >= 1 && row <= rowCount()) ? item(row - 1, 0) : nullptr;
    return it ? it->text() : QString();
}

void ValueListEditor::setCurrentDataRow(int row)
{
    if (row >= 1 && row <= rowCount())
        setCurrentCell(row - 1, 1);
}

void ValueListEditor::pressKey(QChar key)
{
    // Signalled before the commit, so a slot that reads the cell here still finds the text from
    // before the edit.
    emit keyPressed(key);
    if (key.unicode() == 13 && state() == QAbstractItemView::EditingState) {
        // The grid's own Enter: the value being typed is taken into its cell.
        if (QWidget* editor = indexWidgetEditor()) {
            commitData(editor);
            // Closed only after the commit, as closing gives up the editor and its text; NoHint
            // opens no neighbouring cell.
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

QWidget* ValueListEditor::indexWidgetEditor() const
{
    QWidget* focus = QApplication::focusWidget();
    // Cell editors are direct children of the viewport, so the focus tells which one is open.
    return (focus && focus->parentWidget() == viewport()) ? focus : nullptr;
}

void ValueListEditor::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event)) {
        pressKey(QChar(13));
        event->accept();
        return;
    }
    // Control characters such as Escape or Backspace carry text too, but are not signalled.
    if (!event->text().isEmpty() && event->text().at(0).isPrint())
        emit keyPressed(event->text().at(0));
    QTableWidget::keyPressEvent(event);
}

void ValueListEditor::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    // One click on a value opens it for typing, also on the row that is already the current one.
    const QModelIndex index = indexAt(event->position().toPoint());
    // The press may already have opened the editor by changing the current cell; the state check
    // avoids a second attempt.
    if (index.isValid() && index.column() == 1 && state() != QAbstractItemView::EditingState)
        edit(index);
}

bool ValueListEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        pressKey(QChar(13));
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

} // namespace fw
