#pragma once
// The cells of one line of ";"-separated text, as the planning's CSV files and the Kursplan file hold them.
#include <QString>
#include <QStringList>

namespace fw::planning::detail {

// Cells of one line; a cell in quotes may hold ";" and doubled quotes. Cells are trimmed.
QStringList csvCells(const QString& line);
// A cell for such a line, quoted when it holds ";", a quote or a line break.
QString csvField(const QString& value);

} // namespace fw::planning::detail
