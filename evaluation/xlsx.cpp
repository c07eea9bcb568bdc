#include "evaluation/export.h"

#include <QFile>
#include <xlsxwriter.h>

namespace fw::evaluation {

bool xlsxAvailable()
{
    return true;
}

QString writeXlsx(const std::vector<Table>& tables, const QString& path)
{
    // libxlsxwriter takes a path in the C library's encoding; QFile::encodeName gives that form. On Windows
    // it takes UTF-8 and opens the file through the wide-character calls.
#ifdef _WIN32
    const QByteArray fileName = path.toUtf8();
#else
    const QByteArray fileName = QFile::encodeName(path);
#endif
    lxw_workbook* workbook = workbook_new(fileName.constData());
    if (!workbook)
        return QStringLiteral("%1 kann nicht angelegt werden.").arg(path);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (const Table& table : tables) {
        // Worksheet names: at most 31 characters, none of []:*?/\ (the titles hold none).
        const QByteArray sheetName = table.title.left(31).toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());
        if (!sheet)
            continue;
        for (int c = 0; c < int(table.header.size()); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), table.header[c].toUtf8().constData(), bold);
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const auto& cells = table.rows[r];
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const Cell& cell = cells[c];
                bool isNumber = false;
                const double value = cell.text.toDouble(&isNumber);
                // Text is always written as a string cell: a spreadsheet never evaluates it as a formula.
                if (cell.isNumber && isNumber)
                    worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value, nullptr);
                else if (!cell.text.isEmpty())
                    worksheet_write_string(
                        sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.text.toUtf8().constData(), nullptr);
            }
        }
        worksheet_freeze_panes(sheet, 1, 0);
    }
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        return QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(path, QString::fromUtf8(lxw_strerror(error)));
    return {};
}

} // namespace fw::evaluation
