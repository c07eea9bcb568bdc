/*
 * Serves one table at a time to Qt's views, read-only. Replacing the table happens inside a model
 * reset, and cell data is looked up through one bounds-checked function, whose null result becomes
 * an empty QVariant.
 */
#include "coordinator/TableModel.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

namespace fw::coordinator {

using namespace fw::evaluation;

TableModel::TableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TableModel::setTable(Table table)
{
    // The reset makes views and proxies drop their old indexes; a pointer obtained from cell()
    // earlier must not be used after it.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

const Cell* TableModel::cell(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return nullptr;
    const auto& row = m_table.rows[std::size_t(index.row())];
    // checkIndex tests the column against the header's length, but a row may be shorter: with 5
    // headers and 3 cells, columns 3 and 4 give null and show blank.
    return std::size_t(index.column()) < row.size() ? &row[std::size_t(index.column())] : nullptr;
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.header.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    const Cell* c = cell(index);
    if (!c)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // toInt needs plain digits: "12" gives 12, but "1.234" or an empty text would give 0.
        if (c->isNumber)
            return c->text.toInt();
        return c->text;
    case Qt::TextAlignmentRole:
        if (c->isNumber)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::ToolTipRole:
        if (c->isCount && !c->pupils.empty())
            return QStringLiteral("Doppelklick: die %1 Schüler anzeigen").arg(c->pupils.size());
        // Exactly 30 characters get no tooltip, 31 do.
        if (!c->isNumber && c->text.size() > 30)
            return c->text; // the whole text where the column cuts it
        return {};
    case Qt::ForegroundRole:
        if (c->isCount && c->pupils.empty())
            return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
        return {};
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers stay blank, whereas the base class would number them.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_table.header.size())
        return {};
    return m_table.header[section];
}

} // namespace fw::coordinator
