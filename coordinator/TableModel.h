#pragma once
// One view of the evaluation (a Table) as a Qt item model. Numbers are numbers for sorting (a proxy model
// sorts them as such), a count carries the pupils behind it, and an empty count is shown in grey.
#include "evaluation/collection.h"

#include <QAbstractTableModel>

namespace fw::coordinator {

using evaluation::Cell;
using evaluation::Table;

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(QObject* parent = nullptr);

    void setTable(Table table);
    const Table& table() const { return m_table; }
    // The cell at a source index of this model; null for an invalid one.
    const Cell* cell(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Table m_table;
};

} // namespace fw::coordinator
