#pragma once
// The cells of one line of ";"-separated text, as the planning's CSV files and the Kursplan file hold them.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace fw::planning::detail {

// Cells of one line; a cell in quotes may hold the separator and doubled quotes. Cells are trimmed.
// `complete` (when given) is false where a quoted cell does not end: a cut line.
QStringList csvCells(const QString& line, QChar separator = u';', bool* complete = nullptr);
// The lines of a file's bytes, split at LF, CR LF or a lone CR (as an old spreadsheet on a Mac saves), so a
// fault is quoted as its own line, never as the whole file. Decoded as UTF-8 (a byte order mark dropped)
// when the file is UTF-8; when it is not and `windows1252` allows it, as Windows-1252, as a German
// spreadsheet on Windows saves. A file that is UTF-8 but for some lines (one pasted from elsewhere) is not
// guessed at: `badLine` is the first such line (from 1), else 0.
struct TextLines {
    QStringList lines;
    int badLine = 0;
};
TextLines textLines(QByteArrayView bytes, bool windows1252);
// A cell for such a line, quoted when it holds ";", a quote or a line break.
QString csvField(const QString& value);

} // namespace fw::planning::detail
